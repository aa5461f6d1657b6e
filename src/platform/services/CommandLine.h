#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line into its words: blanks and tabs separate words, and a double quote
// starts or ends a quoted part, in which blanks belong to the word (the quotes themselves are
// dropped; "" gives an empty word) and two double quotes stand for one. Backslashes are
// ordinary characters, since paths may use them. This undoes the joining of words in
// CommandLineOptions::BuildCommandLine exactly. Throws SystemError (87) beyond
// kMaxCommandLineWords.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

inline constexpr size_t kMaxCommandLineWords = 4096;

}  // namespace platform
