/*
 * Looks up message templates in a text file and fills strings into them. In the file, a line holds
 * a message ID, blanks and then the template; FindTemplate scans from the start and returns the
 * first line with the wanted ID. Format then replaces the "%" sequences in that template. The file
 * is opened and read again on each lookup, as nothing is kept between calls.
 */
#include "system/EventMessageCatalog.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/files/NamedFileOpen.h"
#include "platform/text/DecimalReading.h"

namespace {

bool ParseMessageId(std::string_view word, uint32_t& id) {
    int base = 10;
    // IDs may be written in decimal or in hexadecimal, so "0x10" and "16" name the same message.
    // At least one character has to follow the prefix for it to count as one.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    return platform::ReadIntegerDigits(word, id, base);
}

// The next line without its line feed, of at most maxBytes bytes (the rest of a longer one comes
// as the next line); false at the end of the file.
bool ReadLine(std::FILE* input, std::string& line, size_t maxBytes) {
    line.clear();
    int c = 0;
    while (line.size() < maxBytes && (c = std::getc(input)) != EOF && c != '\n') {
        line.push_back(static_cast<char>(c));
    }
    // A last line without a line feed still counts, as does an empty line in the middle; only an
    // end of file with nothing read before it ends the reading.
    return c != EOF || !line.empty();
}

}  // namespace

bool EventMessageCatalog::FindTemplate(const std::string& file, uint32_t messageId,
                                       std::string& text) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> input(
        platform::OpenNamedStream(file.c_str(), "rb"), &std::fclose);
    if (!input) {
        return false;
    }
    std::string line;
    size_t bytesRead = 0;
    while (bytesRead < kMaxFileBytes && ReadLine(input.get(), line, kMaxFileBytes)) {
        // The added one stands for the line feed, so that empty lines also use up the limit. The
        // limit is tested between lines, not within one.
        bytesRead += line.size() + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A comment or an empty line has no message ID for its first word.
        const size_t blank = line.find_first_of(" \t");
        uint32_t id = 0;
        // A line without a blank is skipped even if it is the wanted ID. An ID followed only by
        // blanks does match and gives an empty template, for which GetMessageText falls back to
        // the strings.
        if (blank == std::string::npos ||
            !ParseMessageId(std::string_view(line).substr(0, blank), id) || id != messageId) {
            continue;
        }
        const size_t start = line.find_first_not_of(" \t", blank);
        text = start == std::string::npos ? std::string() : line.substr(start);
        return true;
    }
    return false;
}

TextString EventMessageCatalog::Format(const std::string& messageTemplate,
                                       const std::vector<TextString>& strings) {
    std::string text;
    for (size_t i = 0; i < messageTemplate.size(); ++i) {
        const char c = messageTemplate[i];
        // A "%" at the very end has nothing to introduce and is kept as it is.
        if (c != '%' || i + 1 == messageTemplate.size()) {
            text.push_back(c);
            continue;
        }
        const char next = messageTemplate[++i];
        if (next >= '1' && next <= '9') {
            size_t number = static_cast<size_t>(next - '0');
            // Takes at most two digits, and takes the second whenever there is one: "%12" is
            // string 12, not string 1 followed by "2", and "%123" is string 12 followed by "3".
            if (i + 1 < messageTemplate.size() && messageTemplate[i + 1] >= '0' &&
                messageTemplate[i + 1] <= '9') {
                number = number * 10 + static_cast<size_t>(messageTemplate[++i] - '0');
            }
            // Strings are numbered from 1. A number beyond those supplied adds nothing, and its
            // "%" and digits vanish from the text.
            if (number <= strings.size()) {
                text += strings[number - 1].GetText();
            }
        } else if (next == 'n') {
            text.push_back('\n');
        } else if (next == 't') {
            text.push_back('\t');
        } else if (next == 'r') {
            text.push_back('\r');
        } else {
            // "%%" becomes a single "%" here, so "%%5" in a template leaves "%5", the form that
            // GetMessageText then resolves as a system message.
            text.push_back(next);
        }
    }
    return TextString(text.c_str());
}
