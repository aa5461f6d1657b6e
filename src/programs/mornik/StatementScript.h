#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mornik {

class MessagePane;

// SQL source text as lines, read statement by statement: a statement runs to a ';' outside
// quotes, over as many lines as it takes; lines that are empty or begin with "--" add nothing.
class StatementScript {
public:
    // A script file with a longer line, or more lines, is refused as a whole.
    static constexpr size_t kMaxLineBytes = 1024 * 1024;
    static constexpr size_t kMaxLineCount = 1000000;

    // Replaces the lines by the file's, a last line without a line end included. False when
    // the file cannot be read, leaving the lines as they were.
    bool ReadFile(const std::string& fileName);
    // Writes each line followed by a line feed; false when the file cannot be written.
    bool WriteFile(const std::string& fileName) const;
    // Every line followed by CR LF.
    std::string ToText() const;
    // Replaces the lines by those of the text (CR LF or LF line ends); an empty text leaves
    // the script as it was.
    void SetFromText(std::string_view text);
    void Rewind();
    // The next statement, each of its lines shown in the pane as it is taken; none when only
    // blanks (and empty statements) are left.
    std::optional<std::string> NextStatement(MessagePane& pane);

    const std::vector<std::string>& Lines() const { return lines; }

private:
    void Replace(std::vector<std::string> newLines);
    // Takes the next piece of source: the rest of a line after a ';', else the next line.
    bool TakePiece(std::string& piece, MessagePane& pane);

    std::vector<std::string> lines;
    size_t cursor = 0;
    std::string statement;
    std::optional<std::string> restOfLine;
};

}  // namespace mornik
