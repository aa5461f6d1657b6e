#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/TextString.h"

class ListItem;

// Reads the commands of a dialog definition from the lines of a variable: one command per
// line, continued on the next line after a trailing '+'; blank lines and lines starting with
// '*' are skipped. Splits a command into its name and keywords (KEYWORD or KEYWORD=value) and
// hands out the keywords' values, remembering which ones the command's handler asked for.
class DefinitionReader {
public:
    // The first line (a TextLine) of the definition; null for none.
    explicit DefinitionReader(const ListItem* firstLine) : line(firstLine) {}

    // Collects the next command; false at the end of the lines.
    bool NextCommand();
    // Splits the command into its name and keywords; false with the error text set on a
    // repeated keyword.
    bool SplitKeywords();
    // Sizes and percentages beyond it mean nothing on a screen, and would overflow the pixel
    // arithmetic of the layout.
    static constexpr int32_t kMaxNumber = 10000;

    bool IsCommand(const char* name) const { return command == name; }
    const std::string& GetCommand() const { return command; }

    // The keyword's value; the default when the keyword is absent.
    std::string GetText(const char* keyword, const char* defaultText = "");
    // The value's leading decimal digits (0 for none), kept within kMaxNumber either way; the
    // default when the keyword is absent.
    int32_t GetNumber(const char* keyword, int32_t defaultNumber);
    bool HasKeyword(const char* keyword);
    // False, with the error text set, when a keyword was never asked for.
    bool CheckAllKeywordsUsed();

    void SetError(std::string message) { error = std::move(message); }
    const std::string& GetError() const { return error; }
    // The error with the command's first line number and its text.
    std::string FormatError() const;

private:
    struct Option {
        std::string keyword;
        std::string value;
        bool used = false;
    };

    Option* Find(const char* keyword);

    const ListItem* line;
    int32_t linesRead = 0;
    int32_t commandLine = 0;
    std::string commandText;
    std::string command;
    std::vector<Option> options;
    std::string error;
};
