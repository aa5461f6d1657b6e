#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "programs/mornik/DbColumnInfo.h"

namespace mornik {

struct DbDate;
struct DbTime;
struct DbTimestamp;

// Fills cType and bufferSize of the description from its sqlType and precision; false for an
// SQL type the tool does not handle.
bool MapSqlType(DbColumnInfo& description);
// The same for a result column, whose integers and bits come as text: a driver may deliver more
// than the declared type holds (SQLite keeps any 64-bit integer in a SMALLINT, INTEGER or BIT
// column, and its driver turns every one but 0 into a bit of 1). Dates, times, time stamps and
// floating-point numbers come as text too (platform/odbc/OdbcHeldText.h): a driver's conversion
// to their C types would change what the column holds.
bool MapResultType(DbColumnInfo& description);

// The text of a REAL, FLOAT or DOUBLE value: the engine's number text (platform::DecimalText,
// rounded at the 15th significant digit, exponent form beyond 1e30, "inf", "-inf" and "nan"),
// always with a point ("5.", "0.", "-2.5"); "0." for what rounds to zero at 12 decimals.
std::string FormatDouble(double value);

// Dates and times written whole, as the one date and time reader reads them
// (platform::ReadDateText, ReadTimeText without a fraction, ReadTimestampText): false for any
// other text, for a sign, and for a date or time that the calendar or the clock does not have
// ("2024-02-30", "2024-13-01", "25:00:00", "31.12.2024").
bool ReadDateText(std::string_view text, DbDate& date);
bool ReadTimeText(std::string_view text, DbTime& time);
bool ReadTimestampText(std::string_view text, DbTimestamp& timestamp);

// The digits of the text's leading number from its first non-zero digit to its last, an
// exponent aside ("-0.0120" 2, "1.5e3" 2, "0" 0).
int32_t SignificantDigits(std::string_view text);

// Rewrites the fetched text of a DECIMAL column in place, keeping its length: a trailing point
// goes, a sign moves to the front and the blanks after it become zeros.
void NormalizeDecimalText(char* text, size_t length);

}  // namespace mornik
