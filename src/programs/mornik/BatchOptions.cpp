/*
 * Splits a batch run's command line into output file, options and statement, and masks the
 * password for an echo of that line. Letters must be registered before parsing, since parsing only
 * fills entries that exist. A single cursor moves forward through the text, and each reading step
 * leaves it behind what it consumed.
 */
#include "programs/mornik/BatchOptions.h"

namespace mornik {

namespace {

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

void SkipBlanks(std::string_view& cursor) {
    while (!cursor.empty() && cursor.front() == ' ') {
        cursor.remove_prefix(1);
    }
}

}  // namespace

// Registering a letter again overwrites its entry, so letters stay unique and the first match in a
// search is the only one.
void BatchOptions::Register(char letter, std::string defaultValue) {
    for (BatchOption& option : options) {
        if (option.letter == letter) {
            option.value = std::move(defaultValue);
            option.given = false;
            return;
        }
    }
    options.push_back({letter, std::move(defaultValue), false});
}

bool BatchOptions::Set(char letter, std::string value) {
    for (BatchOption& option : options) {
        if (option.letter == letter) {
            option.value = std::move(value);
            option.given = true;
            return true;
        }
    }
    return false;
}

const BatchOption* BatchOptions::Find(char letter) const {
    for (const BatchOption& option : options) {
        if (option.letter == letter) {
            return &option;
        }
    }
    return nullptr;
}

bool BatchOptions::IsGiven(char letter) const {
    const BatchOption* option = Find(letter);
    return option != nullptr && option->given;
}

const std::string& BatchOptions::Value(char letter) const {
    // Static because the caller gets a reference, which must outlive this call.
    static const std::string none;
    const BatchOption* option = Find(letter);
    return option != nullptr ? option->value : none;
}

std::string ReadOptionValue(std::string_view& cursor) {
    if (cursor.empty()) {
        return {};
    }
    const bool quoted = IsQuote(cursor.front());
    const char end = quoted ? cursor.front() : ' ';
    if (quoted) {
        cursor.remove_prefix(1);
    }
    // Without a closing quote or a later blank, find gives npos and the value runs to the end.
    const size_t length = std::min(cursor.find(end), cursor.size());
    std::string value(cursor.substr(0, length));
    // Also passes the end character: from "'a b' /n" the length is 3, four characters go and " /n"
    // remains.
    cursor.remove_prefix(std::min(length + 1, cursor.size()));
    return value;
}

BatchCommandLine ParseBatchCommandLine(std::string_view commandLine, BatchOptions& options) {
    BatchCommandLine parsed;
    std::string_view cursor = commandLine;
    if (!cursor.empty() && cursor.front() == '=') {
        cursor.remove_prefix(1);
    }
    parsed.outputFile = ReadOptionValue(cursor);
    for (;;) {
        SkipBlanks(cursor);
        if (cursor.empty()) {
            break;
        }
        if (cursor.front() == '>' || cursor.front() == '<') {
            cursor.remove_prefix(std::min(cursor.find(' '), cursor.size()));
            continue;
        }
        // The first word without a slash starts the statement, which takes the rest of the line,
        // later slashes included.
        if (cursor.front() != '/') {
            parsed.statement = cursor;
            break;
        }
        if (cursor.size() < 2) {
            break;
        }
        const char letter = cursor[1];
        cursor.remove_prefix(2);
        // The value is read even for an unregistered letter, so the cursor still moves past it.
        options.Set(letter, ReadOptionValue(cursor));
    }
    return parsed;
}

void MaskPassword(std::string& text) {
    for (size_t at = text.find("/p"); at != std::string::npos; at = text.find("/p", at)) {
        at += 2;
        char end = ' ';
        if (at < text.size() && IsQuote(text[at])) {
            end = text[at];
            ++at;
        }
        // Stops at the end character or the text's end; the length never changes, so the search
        // resumes from here.
        for (; at < text.size() && text[at] != end; ++at) {
            text[at] = '#';
        }
    }
}

}  // namespace mornik
