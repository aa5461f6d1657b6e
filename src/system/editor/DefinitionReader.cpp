/*
 * Turns the lines of a dialog definition into one command at a time. NextCommand joins the lines
 * of a command, SplitKeywords then cuts the text into a name and options, and GetText, GetNumber
 * and HasKeyword look options up and mark them as used. CheckAllKeywordsUsed therefore belongs
 * after the command's handler has asked for all it knows. The name from GetCommand stays that of
 * the previous command until SplitKeywords has run.
 */
#include "system/editor/DefinitionReader.h"

#include <algorithm>

#include "foundation/DecimalNumber.h"
#include "language/TextLine.h"

namespace {

void Append(std::string& collected, std::string_view part) {
    if (!collected.empty()) {
        collected += ' ';
    }
    collected += part;
}

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IsKeywordChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || c == '_';
}

void SkipBlanks(TextString& rest) {
    int count = 0;
    // The loop relies on GetAt giving something other than a blank at the end of the text.
    while (rest.GetAt(count) == ' ') {
        ++count;
    }
    rest.DeleteLeft(count);
}

// A keyword: a quoted text, a run of letters, digits and underscores, or one other character.
// TakeWord removes double quotes itself, and only once.
std::string TakeKeyword(TextString& rest) {
    const char first = rest.GetAt(0);
    TextString keyword;
    if (first == '\'' || first == '"') {
        rest.TakeWord(keyword, true, nullptr);
        if (first == '\'') {
            keyword.RemoveQuotes(false, first);
        }
    } else {
        // For WIDTH=20 the run stops at '=' with end 5; a character such as '(' is taken alone
        // with end 1.
        int end = 1;
        if (IsKeywordChar(first)) {
            while (IsKeywordChar(rest.GetAt(end))) {
                ++end;
            }
        }
        rest.GetMid(0, end, keyword);
        rest.DeleteLeft(end);
    }
    keyword.MakeUpper();
    return keyword.GetText();
}

}  // namespace

bool DefinitionReader::NextCommand() {
    options.clear();
    commandText.clear();
    for (; line != nullptr; line = line->GetNext()) {
        ++linesRead;
        if (commandText.empty()) {
            commandLine = linesRead;
        }
        std::string_view text = Trimmed(static_cast<const TextLine*>(line)->GetText().GetView());
        // Skipped lines between continued ones don't end the command.
        if (text.empty() || text.front() == '*') {
            continue;
        }
        if (text.back() == '+') {
            Append(commandText, Trimmed(text.substr(0, text.size() - 1)));
            continue;
        }
        Append(commandText, text);
        // The return bypasses the loop's own step, so the line is advanced here; otherwise the
        // next call would read it again.
        line = line->GetNext();
        return true;
    }
    return false;
}

bool DefinitionReader::SplitKeywords() {
    TextString rest(commandText.c_str());
    TextString name;
    rest.TakeWord(name, true, nullptr);
    name.MakeUpper();
    command = name.GetText();
    for (SkipBlanks(rest); rest.IsNotEmpty(); SkipBlanks(rest)) {
        Option option{TakeKeyword(rest), {}, false};
        SkipBlanks(rest);
        if (rest.GetAt(0) == '=') {
            rest.DeleteLeft(1);
            // The word taken passes the blanks before it.
            TextString value;
            rest.TakeWord(value, true, nullptr);
            option.value = value.GetText();
        }
        // Checked before the option is added, since Find would otherwise meet the new option
        // itself.
        if (Find(option.keyword.c_str()) != nullptr) {
            error = "Duplicate keyword (" + option.keyword + ")";
            return false;
        }
        options.push_back(std::move(option));
    }
    return true;
}

DefinitionReader::Option* DefinitionReader::Find(const char* keyword) {
    for (Option& option : options) {
        if (option.keyword == keyword) {
            return &option;
        }
    }
    return nullptr;
}

std::string DefinitionReader::GetText(const char* keyword, const char* defaultText) {
    Option* option = Find(keyword);
    if (option == nullptr) {
        return defaultText;
    }
    // A keyword given without '=' yields its empty value here, not the default.
    option->used = true;
    return option->value;
}

int32_t DefinitionReader::GetNumber(const char* keyword, int32_t defaultNumber) {
    Option* option = Find(keyword);
    if (option == nullptr) {
        return defaultNumber;
    }
    option->used = true;
    // 12000 becomes 10000 and -12000 becomes -10000.
    return std::clamp<int32_t>(DecimalNumber(option->value.c_str()), -kMaxNumber, kMaxNumber);
}

bool DefinitionReader::HasKeyword(const char* keyword) {
    Option* option = Find(keyword);
    if (option == nullptr) {
        return false;
    }
    option->used = true;
    return true;
}

bool DefinitionReader::CheckAllKeywordsUsed() {
    for (const Option& option : options) {
        if (!option.used) {
            error = "Illegal keyword (" + option.keyword + ")";
            return false;
        }
    }
    return true;
}

std::string DefinitionReader::FormatError() const {
    return "Object dialog definition error: " + error + " (in line " + std::to_string(commandLine) +
           ": " + commandText + ")";
}
