/*
 * Chooses the C type and buffer size for an SQL column and converts between text and numbers,
 * dates and times. MapSqlType gives the native mapping, and MapResultType builds on it to have
 * numbers and times of a result delivered as text. The date and time readers hand the parsing to
 * the platform library and copy its parts into the buffer structures. The remaining functions work
 * on the text of numbers alone; no state is kept between calls.
 */
#include "programs/mornik/ColumnConversions.h"

#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/odbc/OdbcHeldText.h"
#include "platform/odbc/OdbcValueRoom.h"
#include "platform/text/DateTimeReading.h"
#include "platform/text/DecimalText.h"
#include "programs/mornik/DbColumn.h"
#include "programs/mornik/MornikTexts.h"

namespace mornik {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The parts of a date or time as the fields of its buffer; the reader keeps each within 16 bits.
DbDate DateOf(const platform::DateTimeParts& parts) {
    return {static_cast<int16_t>(parts.year), static_cast<int16_t>(parts.month),
            static_cast<int16_t>(parts.day)};
}

DbTime TimeOf(const platform::DateTimeParts& parts) {
    return {static_cast<int16_t>(parts.hour), static_cast<int16_t>(parts.minute),
            static_cast<int16_t>(parts.second)};
}

}  // namespace

// Only cType and bufferSize are written, and only for a type in the list; for another one the
// result is false and the description stays unchanged.
bool MapSqlType(DbColumnInfo& description) {
    int32_t cType = SQL_C_CHAR;
    // Text, numbers as text and binary values take the room their values need; the other types
    // have their fixed size.
    int32_t size = platform::OdbcValueRoom(description.sqlType, description.precision,
                                           description.scale, kMaxValueSize);
    switch (description.sqlType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
        // Decimals and 64-bit integers keep the character type set above, so their digits do not
        // pass through a double, which holds only 15 to 17 of them.
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_BIGINT:
            break;
        case SQL_INTEGER:
            cType = SQL_C_LONG;
            size = 4;
            break;
        case SQL_SMALLINT:
            cType = SQL_C_SHORT;
            size = 2;
            break;
        case SQL_REAL:
            cType = SQL_C_FLOAT;
            size = 4;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            cType = SQL_C_DOUBLE;
            size = 8;
            break;
        // ODBC 2 and ODBC 3 use different codes for dates, times and time stamps, so both are
        // accepted. Their structures have fixed sizes: three 16-bit fields make 6 bytes, and a
        // time stamp has six of them plus a 32-bit fraction, 16 bytes.
        case SQL_DATE:
        case SQL_TYPE_DATE:
            cType = SQL_C_DATE;
            size = 6;
            break;
        case SQL_TIME:
        case SQL_TYPE_TIME:
            cType = SQL_C_TIME;
            size = 6;
            break;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            cType = SQL_C_TIMESTAMP;
            size = 16;
            break;
        case SQL_BIT:
            cType = SQL_C_BIT;
            size = 1;
            break;
        case SQL_TINYINT:
            cType = SQL_C_TINYINT;
            size = 1;
            break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            cType = SQL_C_BINARY;
            break;
        default:
            return false;
    }
    description.cType = cType;
    description.bufferSize = size;
    return true;
}

// MapSqlType runs first, so both functions refuse the same types. Small integers and the types
// with a held kind then change to character buffers of fixed room; the others, such as text,
// decimals and binary values, keep the mapping they got.
bool MapResultType(DbColumnInfo& description) {
    if (!MapSqlType(description)) {
        return false;
    }
    switch (description.sqlType) {
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_BIT:
            description.cType = SQL_C_CHAR;
            description.bufferSize = platform::kOdbcIntegerTextRoom;
            return true;
        default:
            if (platform::OdbcHeldKindOf(description.sqlType) != platform::OdbcHeldKind::None) {
                description.cType = SQL_C_CHAR;
                description.bufferSize = platform::kOdbcHeldTextRoom;
            }
            return true;
    }
}

std::string FormatDouble(double value) {
    // NaN and infinity leave before the decimal point is added below, so they never end in one.
    if (std::isnan(value)) {
        return "nan";
    }
    const platform::DecimalText number(value);
    if (std::isinf(value)) {
        return std::string(number.View());
    }
    // A value that nothing is left of at 12 decimals is zero here, however small it is.
    std::string text(number.RoundedAway() ? "0" : number.View());
    // The result of a finite value always has a point: "3" becomes "3." and a value rounded away
    // becomes "0.".
    if (text.find('.') == std::string::npos) {
        text += '.';
    }
    return text;
}

// The date is assigned only after a successful read, so text that is refused leaves the caller's
// value untouched. The time and time stamp readers below do the same.
bool ReadDateText(std::string_view text, DbDate& date) {
    platform::DateTimeParts parts;
    if (!platform::ReadDateText(text, parts)) {
        return false;
    }
    date = DateOf(parts);
    return true;
}

bool ReadTimeText(std::string_view text, DbTime& time) {
    platform::DateTimeParts parts;
    if (!platform::ReadTimeText(text, false, parts)) {
        return false;
    }
    time = TimeOf(parts);
    return true;
}

bool ReadTimestampText(std::string_view text, DbTimestamp& timestamp) {
    platform::DateTimeParts parts;
    if (!platform::ReadTimestampText(text, parts)) {
        return false;
    }
    timestamp = {DateOf(parts), TimeOf(parts), parts.nanoseconds};
    return true;
}

// Counts the digits from the first to the last nonzero one, ignoring sign, point and exponent.
// "-0012.3400e5" has the mantissa "0012.3400", is narrowed to "12.34" and gives 4. Zeros at the
// end of a whole number do not count either: "1200" gives 2, while "10.05" gives 4.
int32_t SignificantDigits(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    const std::string_view rest = text.substr(at);
    const std::string_view mantissa = rest.substr(0, rest.find_first_not_of("0123456789."));
    const size_t first = mantissa.find_first_of("123456789");
    // Without a nonzero digit there is nothing to count; zero, empty text and text that starts
    // with a letter all give 0.
    if (first == std::string_view::npos) {
        return 0;
    }
    const std::string_view digits =
        mantissa.substr(first, mantissa.find_last_of("123456789") + 1 - first);
    return static_cast<int32_t>(std::count_if(digits.begin(), digits.end(), IsDigit));
}

// Rewrites the number in place at the same length: a final point goes, plus signs and blanks in
// front become zeros, and a minus moves to the first byte. "+12." turns into " +12", then "  12"
// and at last "0012"; "  -5" turns into "-  5" and then "-005". Text of blanks alone becomes
// zeros.
void NormalizeDecimalText(char* text, size_t length) {
    // With no bytes, both text[length - 1] and text[0] would lie outside the buffer.
    if (length == 0) {
        return;
    }
    if (text[length - 1] == '.') {
        // Shifting right by one overwrites the point and frees the first byte. The ranges overlap,
        // so the copy runs from the end; from the front it would repeat the first character.
        std::copy_backward(text, text + length - 1, text + length);
        text[0] = ' ';
    }
    size_t at = 0;
    for (; at < length && (text[at] == ' ' || text[at] == '+'); ++at) {
        text[at] = ' ';
    }
    if (at > 0 && at < length && text[at] == '-') {
        text[at] = ' ';
        text[0] = '-';
    }
    // A minus in the first byte is stepped over, so the zeros fill the gap between it and the
    // first digit.
    for (at = text[0] == '-' ? 1 : 0; at < length && text[at] == ' '; ++at) {
        text[at] = '0';
    }
}

}  // namespace mornik
