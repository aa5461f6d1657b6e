#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace mornik {

// Reads one line without its CR LF or LF; false at the end of the file, and when the line is
// longer than the limit (tooLong is then set).
bool ReadTextLine(std::FILE* file, std::string& line, size_t limit, bool& tooLong);

// The fields of an input file's lines, for a batch run's parameters.
class InputLineReader {
public:
    // A longer line ends the reading as an error.
    static constexpr size_t kMaxLineBytes = 1024 * 1024;

    // The next line that is not empty after trimming; false at the end of the file or at a
    // line longer than kMaxLineBytes (then LineTooLong() tells).
    bool NextLine(std::FILE* file);
    bool LineTooLong() const { return lineTooLong; }
    void SetLine(std::string_view text);
    // What is left of the current line.
    std::string_view Line() const { return std::string_view(line).substr(position); }

    // The next field of the line; an empty field reads as one blank, and a delimiter at the
    // end of the line gives one more such field. Quoted, a field that begins with the quote
    // text runs to the next quote text, and the delimiter after it ends it; unquoted fields
    // may stand beside quoted ones.
    bool NextField(std::string& field, bool quoted, std::string_view quote,
                   std::string_view delimiter);

private:
    void PassDelimiter(std::string_view delimiter);

    std::string line;
    size_t position = 0;
    bool endsWithDelimiter = false;
    bool lineTooLong = false;
};

}  // namespace mornik
