#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "programs/mornik/DbColumnInfo.h"

namespace mornik {

// Fills cType and bufferSize of the description from its sqlType and precision; false for an
// SQL type the tool does not handle.
bool MapSqlType(DbColumnInfo& description);
// The same for a result column, whose integers and bits come as text: a driver may deliver more
// than the declared type holds (SQLite keeps any 64-bit integer in a SMALLINT, INTEGER or BIT
// column, and its driver turns every one but 0 into a bit of 1). A time comes as text too, with
// its fraction of a second.
bool MapResultType(DbColumnInfo& description);

// The text of a REAL, FLOAT or DOUBLE value: the engine's number text (platform::DecimalText,
// rounded at the 15th significant digit, exponent form beyond 1e30, "inf", "-inf" and "nan"),
// always with a point ("5.", "0.", "-2.5"); "0." for what rounds to zero at 12 decimals.
std::string FormatDouble(double value);

// The next run of digits at or after the cursor as a number (0 when there is none); the
// cursor is left after the digits. A minus sign directly before the digits makes the number
// negative, unless it stands first at the cursor after an earlier number: there it separates
// ("2001-10"). The first number of a text has no earlier one.
int32_t ScanNumber(std::string_view& cursor, bool first = false);

// The next run of digits at or after the cursor as the fraction of a second they write after
// a point, in nanoseconds ("5" 500000000, "000123" 123000, none 0); the cursor is left after
// the digits. False (and 0) for more digits than nanoseconds hold.
bool ScanFraction(std::string_view& cursor, uint32_t& nanoseconds);

// The leading decimal number of the text read whole (platform::ReadDecimal: "2E3" is 2000, never
// 2), cut toward zero and saturated at the limits of 32 bits.
int32_t LeadingInteger(std::string_view text);
// The same number saturated far beyond 32 bits only, so that a range check can refuse it.
int64_t LeadingWideInteger(std::string_view text);

// The digits of the text's leading number from its first non-zero digit to its last, an
// exponent aside ("-0.0120" 2, "1.5e3" 2, "0" 0).
int32_t SignificantDigits(std::string_view text);

// The leading floating-point number of the text, 0 when there is none or it lies beyond the
// range of a double.
double LeadingDouble(std::string_view text);
// The same number; false (and 0) when it lies beyond the range of a double or is written "inf"
// or "nan". A number too small for one reads as 0.
bool ReadLeadingDouble(std::string_view text, double& value);

// Rewrites the fetched text of a DECIMAL column in place, keeping its length: a trailing point
// goes, a sign moves to the front and the blanks after it become zeros.
void NormalizeDecimalText(char* text, size_t length);

}  // namespace mornik
