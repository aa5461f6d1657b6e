#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// The number an option of a statement gives as text where it sizes or counts something (a
// size, a length, a width, a count, a port): all of the text is one whole number, blanks
// around it allowed ("2E3" is 2000). Anything else is refused, never read as the number it
// starts with, cut or capped: false, and the refusal names the option and the text, as in
// 'SIZE "12abc" is not a whole number from 0 to 65535' (or "up to 65535" where the lowest is
// that of 32 or 64 bits).
bool ReadWholeOption(const TextString& text, const char* name, int64_t low, int64_t high,
                     int64_t& value, TextString& refusal);
// The same for a whole number of any size ("1.e+036"), for a size compared with what exists.
bool ReadWholeOption(const TextString& text, const char* name, double& value,
                     TextString& refusal);
// The same where the option's reading is atol's: an integer written as digits ("3E1", which
// atol reads as 3, is refused), as in 'DECIMALS "3E1" is not an integer up to 30'.
bool ReadIntegerOption(const TextString& text, const char* name, int64_t low, int64_t high,
                       int64_t& value, TextString& refusal);
