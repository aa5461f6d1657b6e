#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mornik {

class DbCommand;
class InputLineReader;

// Runs one batch command line ("=FILE /options STATEMENT"): connects, executes the statement
// (once per line of the input file of option e) and writes status lines, column descriptions
// and the rows to the output file. The result is that of the last execution, true when a
// connection was made and nothing had to be executed.
bool RunBatch(std::string_view commandLine);

// Replaces each line break of the value (CR, LF, CR LF or LF CR) by the replacement.
void ReplaceLineBreaks(std::string& value, std::string_view replacement);

// Replaces each character of the value that the set holds by one blank. Characters are whole
// UTF-8 sequences on both sides; a byte that starts none is a character of its own.
void BlankCharacters(std::string& value, std::string_view set);

// Makes the value exactly width bytes long: a longer one is cut after its last whole
// character, and blanks fill it up to the width.
void FitToWidth(std::string& value, size_t width);

// The digits after the first '.' or ',' of the text, at most the limit.
int32_t CountDecimals(std::string_view text, int32_t limit);

// How a batch run reads the fields of an input line.
struct InputFieldFormat {
    bool quoted = false;
    std::string quote;
    std::string delimiter;
    std::string typeLetters;
    bool nullFields = false;  // a field "NULL" gives a NULL parameter
};

// Turns the fields of the reader's current line into the command's parameters, typed by the
// type letters. The number of the field whose value its parameter cannot hold, else 0.
int32_t BindInputFields(DbCommand& command, InputLineReader& reader,
                        const InputFieldFormat& format);

}  // namespace mornik
