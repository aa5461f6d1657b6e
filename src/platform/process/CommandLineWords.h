#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line into the argument words of a program, by the quoting of command lines
// on the system this one stands in for: blanks and tabs separate words; a double quote starts or
// ends a quoted part, in which blanks and tabs are kept; inside a quoted part two double quotes
// stand for one; "" alone is an empty word. Backslashes are ordinary characters, since paths may
// use them. This is the exact inverse of joining words with blanks after putting every word that
// is empty or holds blanks, control characters or double quotes in double quotes (inner quotes
// doubled).
std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace platform
