#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The one reading of a number given as text, shared by every layer: the longest leading
// decimal number of the text, read as the C library reads it in the "C" locale but without its
// hexadecimal, infinity and NaN forms, so that neither the locale nor such a form changes a
// number: white space, a sign, digits with at most one point, an exponent. A text without a
// digit there gives 0; beyond the range of a double the value is infinite, below it zero.
double ReadDecimal(std::string_view text);

// The same reading cut toward zero: the integer reading of a count, a position or a length in
// an expression ("2.9" is 2, "-2.9" is -2); infinities stay.
double ReadTruncatedDecimal(std::string_view text);

// The same reading for a value that must be kept as it is, 0 for an empty or blank text: false
// when any other text has no leading number, or its number lies beyond the range of a double.
bool ReadFiniteDecimal(std::string_view text, double& value);

// A text that is one number and nothing else, white space around it allowed: what a text must
// be to become a stored number (a field, a parameter, a size). False for any other text ("",
// " ", "12abc", "1,000", "0x10", "nan", "inf") and for a number a double cannot hold: one beyond
// its range, or one other than zero too small for it ("1e-400").
bool ReadNumberText(std::string_view text, double& value);

// The same for a whole number within [low, high], read off its digits exact to the last digit
// of 64 bits ("2E3" and "1.0" are whole; "1.5" and "1e-5" are not).
bool ReadWholeNumberText(std::string_view text, int64_t low, int64_t high, int64_t& value);

// The same for an integer as the C library's atol reads it, where a value's reading is atol's:
// a sign and digits (zeros after a point allowed), within [low, high]; a fraction, an exponent
// ("2E3", which atol reads as 2) and any other text are refused.
bool ReadIntegerText(std::string_view text, int64_t low, int64_t high, int64_t& value);

// The same for a whole number of any size a double holds ("1.e+036"), as that double.
bool ReadWholeNumberText(std::string_view text, double& value);

// The leading integer as the C library's atol reads it, for a value whose reading is atol's:
// 0 for an empty or blank text; false, and 0, where atol would give another number than the
// text's (a fraction other than zeros, an exponent, a number outside [low, high]) or where any
// other text has no number.
bool ReadLeadingInteger(std::string_view text, int64_t low, int64_t high, int64_t& value);

// A text that is an integer in digits of the base and nothing else, a minus sign first allowed
// for a signed type: a number of a system file, a protocol field or a file name, never one a
// script gives. False, the value unchanged, for any other text ("", " 1", "+1", "12abc", "1.0")
// and for a number beyond the type.
bool ReadIntegerDigits(std::string_view text, int32_t& value, int base = 10);
bool ReadIntegerDigits(std::string_view text, uint32_t& value, int base = 10);
bool ReadIntegerDigits(std::string_view text, int64_t& value, int base = 10);
bool ReadIntegerDigits(std::string_view text, uint64_t& value, int base = 10);

}  // namespace platform
