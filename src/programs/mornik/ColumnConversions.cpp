#include "programs/mornik/ColumnConversions.h"

#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/odbc/OdbcValueRoom.h"
#include "platform/text/DecimalReading.h"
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

// Blanks around a number, date or time, as the C library's number conversion skips them.
std::string_view TrimmedBlanks(std::string_view text) {
    return Trimmed(text, " \t\n\r\f\v");
}

// Passes the digits at the cursor; false when there is none.
bool PassDigits(std::string_view& cursor) {
    const size_t digits = std::min(cursor.find_first_not_of("0123456789"), cursor.size());
    cursor.remove_prefix(digits);
    return digits > 0;
}

// Passes one of the characters at the cursor; false when another stands there.
bool PassOneOf(std::string_view& cursor, std::string_view characters) {
    if (cursor.empty() || characters.find(cursor.front()) == std::string_view::npos) {
        return false;
    }
    cursor.remove_prefix(1);
    return true;
}

// The largest year a date field holds (16 bits); the calendar has no month 13, no February 30
// and no hour 24.
constexpr int32_t kMaxYear = 32767;
constexpr int32_t kMonths = 12;
constexpr int32_t kLastHour = 23;
constexpr int32_t kLastMinute = 59;
constexpr int32_t kLastSecond = 59;
constexpr size_t kNanosecondDigits = 9;
constexpr std::string_view kDateSeparators = "-./";
constexpr std::string_view kDateTimeSeparators = " -T";
constexpr std::string_view kFractionSeparators = ".,";

int32_t DaysInMonth(int32_t year, int32_t month) {
    constexpr int32_t kDays[kMonths] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leapYear = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leapYear ? 29 : kDays[month - 1];
}

// The run of digits at the cursor as a number, held at most one above the limit, so that a
// longer run reads as beyond it; -1 when the cursor is not at a digit. The cursor is left after
// the digits.
int32_t ScanNumber(std::string_view& cursor, int32_t limit) {
    if (cursor.empty() || !IsDigit(cursor.front())) {
        return -1;
    }
    int32_t number = 0;
    for (; !cursor.empty() && IsDigit(cursor.front()); cursor.remove_prefix(1)) {
        number = std::min(number * 10 + (cursor.front() - '0'), limit + 1);
    }
    return number;
}

// The number at the cursor into the field, when it lies within [low, high].
template <typename T>
bool ReadField(std::string_view& cursor, int32_t low, int32_t high, T& field) {
    const int32_t number = ScanNumber(cursor, high);
    field = static_cast<T>(number);
    return number >= low && number <= high;
}

bool ReadDateFields(std::string_view& cursor, DbDate& date) {
    return ReadField(cursor, 0, kMaxYear, date.year) && PassOneOf(cursor, kDateSeparators) &&
           ReadField(cursor, 1, kMonths, date.month) && PassOneOf(cursor, kDateSeparators) &&
           ReadField(cursor, 1, DaysInMonth(date.year, date.month), date.day);
}

// Hours and minutes, and the seconds when a ':' follows.
bool ReadTimeFields(std::string_view& cursor, DbTime& time) {
    if (!ReadField(cursor, 0, kLastHour, time.hour) || !PassOneOf(cursor, ":") ||
        !ReadField(cursor, 0, kLastMinute, time.minute)) {
        return false;
    }
    return !PassOneOf(cursor, ":") || ReadField(cursor, 0, kLastSecond, time.second);
}

// The digits of a fraction of a second after its separator, or none at the end of the text.
bool ReadFractionDigits(std::string_view& cursor, std::string_view& digits) {
    digits = {};
    if (cursor.empty()) {
        return true;
    }
    const std::string_view start = cursor.substr(std::min<size_t>(1, cursor.size()));
    if (!PassOneOf(cursor, kFractionSeparators) || !PassDigits(cursor)) {
        return false;
    }
    digits = start.substr(0, start.size() - cursor.size());
    return true;
}

// The nanoseconds that at most nine digits after the point write ("5" 500000000).
bool ReadNanoseconds(std::string_view digits, uint32_t& nanoseconds) {
    if (digits.size() > kNanosecondDigits) {
        return false;
    }
    nanoseconds = 0;
    for (size_t place = 0; place < kNanosecondDigits; ++place) {
        const uint32_t digit =
            place < digits.size() ? static_cast<uint32_t>(digits[place] - '0') : 0;
        nanoseconds = nanoseconds * 10 + digit;
    }
    return true;
}

}  // namespace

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
        case SQL_TIME:
        case SQL_TYPE_TIME:
            // The C type of a time has no fraction of a second: its text keeps it.
            description.cType = SQL_C_CHAR;
            description.bufferSize = platform::kOdbcTimeTextRoom;
            return true;
        default:
            return true;
    }
}

std::string FormatDouble(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    const platform::DecimalText number(value);
    if (std::isinf(value)) {
        return std::string(number.View());
    }
    // A value that nothing is left of at 12 decimals is zero here, however small it is.
    std::string text(number.RoundedAway() ? "0" : number.View());
    if (text.find('.') == std::string::npos) {
        text += '.';
    }
    return text;
}

bool ReadDateText(std::string_view text, DbDate& date) {
    std::string_view cursor = TrimmedBlanks(text);
    return ReadDateFields(cursor, date) && cursor.empty();
}

bool ReadTimeText(std::string_view text, DbTime& time) {
    time = {};
    std::string_view cursor = TrimmedBlanks(text);
    std::string_view fraction;
    return ReadTimeFields(cursor, time) && ReadFractionDigits(cursor, fraction) && cursor.empty() &&
           fraction.find_first_not_of('0') == std::string_view::npos;
}

bool ReadTimestampText(std::string_view text, DbTimestamp& timestamp) {
    timestamp = {};
    std::string_view cursor = TrimmedBlanks(text);
    if (!ReadDateFields(cursor, timestamp.date)) {
        return false;
    }
    if (cursor.empty()) {
        return true;
    }
    std::string_view fraction;
    if (!PassOneOf(cursor, kDateTimeSeparators)) {
        return false;
    }
    cursor = TrimmedBlanks(cursor);
    return ReadTimeFields(cursor, timestamp.time) && ReadFractionDigits(cursor, fraction) &&
           cursor.empty() && ReadNanoseconds(fraction, timestamp.fraction);
}

bool IsNumberText(std::string_view text) {
    std::string_view cursor = TrimmedBlanks(text);
    PassOneOf(cursor, "+-");
    const bool integerDigits = PassDigits(cursor);
    const bool fractionDigits = PassOneOf(cursor, ".") && PassDigits(cursor);
    if (!integerDigits && !fractionDigits) {
        return false;
    }
    if (PassOneOf(cursor, "eE")) {
        PassOneOf(cursor, "+-");
        if (!PassDigits(cursor)) {
            return false;
        }
    }
    return cursor.empty();
}

bool ReadNumberText(std::string_view text, double& value) {
    value = 0;
    if (!IsNumberText(text) || !platform::ReadFiniteDecimal(text, value)) {
        value = 0;
        return false;
    }
    return true;
}

bool ReadIntegerText(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    value = 0;
    return IsNumberText(text) && platform::ReadLeadingInteger(text, low, high, value);
}

bool ReadWholeNumberText(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    value = 0;
    return IsNumberText(text) && platform::ReadWholeDecimal(text, low, high, value);
}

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
    if (first == std::string_view::npos) {
        return 0;
    }
    const std::string_view digits =
        mantissa.substr(first, mantissa.find_last_of("123456789") + 1 - first);
    return static_cast<int32_t>(std::count_if(digits.begin(), digits.end(), IsDigit));
}

void NormalizeDecimalText(char* text, size_t length) {
    if (length == 0) {
        return;
    }
    if (text[length - 1] == '.') {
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
    for (at = text[0] == '-' ? 1 : 0; at < length && text[at] == ' '; ++at) {
        text[at] = '0';
    }
}

}  // namespace mornik
