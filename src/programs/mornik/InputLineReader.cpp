#include "programs/mornik/InputLineReader.h"

#include <algorithm>

#include "programs/mornik/MornikTexts.h"

namespace mornik {

namespace {

// Input lines and fields are trimmed of blanks only.
std::string_view TrimmedBlanks(std::string_view text) {
    return Trimmed(text, " ");
}

}  // namespace

bool ReadTextLine(std::FILE* file, std::string& line, size_t limit, bool& tooLong) {
    line.clear();
    int c = 0;
    while ((c = std::getc(file)) != EOF && c != '\n') {
        if (line.size() == limit) {
            tooLong = true;
            return false;
        }
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return c != EOF || !line.empty();
}

bool InputLineReader::NextLine(std::FILE* file) {
    std::string read;
    while (ReadTextLine(file, read, kMaxLineBytes, lineTooLong)) {
        if (!TrimmedBlanks(read).empty()) {
            SetLine(TrimmedBlanks(read));
            return true;
        }
    }
    return false;
}

void InputLineReader::SetLine(std::string_view text) {
    line = text;
    position = 0;
    endsWithDelimiter = false;
}

void InputLineReader::PassDelimiter(std::string_view delimiter) {
    const size_t found = delimiter.empty() ? std::string::npos : line.find(delimiter, position);
    if (found == std::string::npos) {
        position = line.size();
        return;
    }
    position = found + delimiter.size();
    endsWithDelimiter = position == line.size();
}

bool InputLineReader::NextField(std::string& field, bool quoted, std::string_view quote,
                                std::string_view delimiter) {
    if (position >= line.size()) {
        if (!endsWithDelimiter) {
            return false;
        }
        endsWithDelimiter = false;
        field = " ";
        return true;
    }
    // Blanks before the field and at the end of the line do not count. The line stays where it
    // is, so that a line of many fields is read in one pass.
    const size_t last = line.find_last_not_of(' ');
    line.resize(last == std::string::npos ? 0 : last + 1);
    position = std::min(line.find_first_not_of(' ', position), line.size());
    // In quoted input a field that begins with the quote runs to the closing one; any other
    // field ends at the delimiter, as in plain input.
    if (quoted && !quote.empty() && line.compare(position, quote.size(), quote) == 0) {
        position += quote.size();
        const size_t closing = std::min(line.find(quote, position), line.size());
        field = line.substr(position, closing - position);
        position = closing;
        if (closing < line.size()) {
            position = closing + quote.size();
            PassDelimiter(delimiter);
        }
    } else {
        const size_t end =
            delimiter.empty() ? line.size() : std::min(line.find(delimiter, position), line.size());
        field = line.substr(position, end - position);
        position = end;
        if (end < line.size()) {
            PassDelimiter(delimiter);
        }
    }
    if (field.empty()) {
        field = " ";
    }
    return true;
}

}  // namespace mornik
