#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mornik {

// One option of the batch command line: its letter (case-sensitive), its value and whether
// the command line gave it.
struct BatchOption {
    char letter = 0;
    std::string value;
    bool given = false;
};

// The options a batch run knows. Registering a letter sets its default value; a value read
// from the command line replaces it and marks the option given.
class BatchOptions {
public:
    void Register(char letter, std::string defaultValue);
    // False for a letter that was not registered (its value is dropped).
    bool Set(char letter, std::string value);

    bool IsGiven(char letter) const;
    // The option's value; empty for an unregistered letter.
    const std::string& Value(char letter) const;

private:
    const BatchOption* Find(char letter) const;

    std::vector<BatchOption> options;
};

// What the command line names besides its options.
struct BatchCommandLine {
    std::string outputFile;
    std::string statement;
};

// Reads the value that starts at the cursor: up to the matching quote when it starts with a
// double quote or an apostrophe (the quotes are not part of it), else up to the next blank,
// which the cursor passes.
std::string ReadOptionValue(std::string_view& cursor);

// Splits "=FILE /xVALUE ... STATEMENT" into the output file, the options and the statement.
BatchCommandLine ParseBatchCommandLine(std::string_view commandLine, BatchOptions& options);

// Replaces every character of the value given with option p by '#', the whole value also when
// it is quoted and holds blanks (the quotes stay).
void MaskPassword(std::string& text);

}  // namespace mornik
