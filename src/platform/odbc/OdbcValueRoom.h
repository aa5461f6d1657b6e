#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The room a buffer bound to an ODBC column or parameter needs for a value that the driver
// delivers as text or as bytes. Drivers here deliver text in UTF-8, and some keep values beyond
// what they describe: SQLite holds any text in a VARCHAR(5), any 64-bit integer in a SMALLINT
// and describes every BLOB as BINARY(255). A text buffer takes a byte for the terminator on top.

// The longest text of a 64-bit integer: a sign and nineteen digits.
inline constexpr int32_t kOdbcIntegerTextRoom = 20;
// The room for the text of a date, time, time stamp or floating-point number that comes as
// text (OdbcHeldText.h): a time stamp with nine decimals and a time zone, the longest text of a
// double, and room for a driver's own additions and for a text that the column holds instead.
inline constexpr int32_t kOdbcHeldTextRoom = 64;

// Whether the SQL type (the standard's codes) is one of the text types, narrow or wide.
bool IsOdbcTextType(int sqlType);

// The bytes a value of the SQL type (the standard's codes) takes at most, within the maximum:
// four bytes of UTF-8 per character of a text's precision; for a NUMERIC or DECIMAL number its
// sign, the digits before the point (at least a zero, as in "-0.5"), the point and the
// decimals; the text of a 64-bit integer for a BIGINT; the maximum for binary values, whatever
// their precision. 0 for the types whose values have a fixed size.
int32_t OdbcValueRoom(int sqlType, int64_t precision, int64_t scale, int32_t maximum);

// The length of the text without a UTF-8 character that its end cuts short: a text cut after so
// many bytes ends with whole characters. Bytes that are not UTF-8 count as one character each.
size_t WholeCharactersLength(std::string_view text);

// The bytes of the character that starts the text: a whole UTF-8 sequence, or one byte where
// none starts (a byte that is not UTF-8 is a character of its own); 0 for an empty text.
size_t CharacterLength(std::string_view text);

}  // namespace platform
