#include "programs/mornik/ColumnConversions.h"

#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/odbc/OdbcValueRoom.h"
#include "platform/text/DecimalReading.h"
#include "platform/text/DecimalText.h"

namespace mornik {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The power of ten of a number's first significant digit, plus one ("123.4" 3, "0.05" -1,
// "1e5" 6); saturated far beyond any double.
int64_t DecimalExponent(std::string_view number) {
    constexpr int64_t kLimit = 1'000'000'000;
    const size_t exponentAt = std::min(number.find_first_of("eE"), number.size());
    const std::string_view mantissa = number.substr(0, exponentAt);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = std::min(mantissa.find_first_of("123456789"), mantissa.size());
    int64_t exponent = first < point ? static_cast<int64_t>(point - first)
                                     : -static_cast<int64_t>(first - point - 1);
    if (exponentAt < number.size()) {
        exponent +=
            std::clamp<int64_t>(LeadingWideInteger(number.substr(exponentAt + 1)), -kLimit, kLimit);
    }
    return exponent;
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

int32_t ScanNumber(std::string_view& cursor, bool first) {
    bool minus = false;
    for (bool atStart = true; !cursor.empty() && !IsDigit(cursor.front()); atStart = false) {
        minus = cursor.front() == '-' && (first || !atStart);
        cursor.remove_prefix(1);
    }
    int64_t number = 0;
    while (!cursor.empty() && IsDigit(cursor.front())) {
        number = std::min<int64_t>(number * 10 + (cursor.front() - '0'),
                                   std::numeric_limits<int32_t>::max());
        cursor.remove_prefix(1);
    }
    return static_cast<int32_t>(minus ? -number : number);
}

bool ScanFraction(std::string_view& cursor, uint32_t& nanoseconds) {
    constexpr size_t kNanosecondDigits = 9;
    while (!cursor.empty() && !IsDigit(cursor.front())) {
        cursor.remove_prefix(1);
    }
    nanoseconds = 0;
    size_t digits = 0;
    for (; !cursor.empty() && IsDigit(cursor.front()); cursor.remove_prefix(1), ++digits) {
        if (digits == kNanosecondDigits) {
            nanoseconds = 0;
            return false;
        }
        nanoseconds = nanoseconds * 10 + static_cast<uint32_t>(cursor.front() - '0');
    }
    for (; digits < kNanosecondDigits; ++digits) {
        nanoseconds *= 10;
    }
    return true;
}

int64_t LeadingWideInteger(std::string_view text) {
    // Far beyond 32 bits, and ten times it still fits 64.
    constexpr double kLimit = 100'000'000'000'000'000.0;
    const double number = std::trunc(platform::ReadDecimal(text));
    return static_cast<int64_t>(std::clamp(number, -kLimit, kLimit));
}

int32_t LeadingInteger(std::string_view text) {
    return static_cast<int32_t>(std::clamp<int64_t>(LeadingWideInteger(text),
                                                    std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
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

bool ReadLeadingDouble(std::string_view text, double& value) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    if (at + 1 < text.size() && text[at] == '+' && text[at + 1] != '-') {
        ++at;
    }
    value = 0;
    const char* begin = text.data() + at;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    if (result.ec != std::errc::result_out_of_range) {
        // "inf" and "nan" are no numbers a value holds.
        if (!std::isfinite(value)) {
            value = 0;
            return false;
        }
        return true;
    }
    value = 0;
    return DecimalExponent(std::string_view(begin, static_cast<size_t>(result.ptr - begin))) <= 0;
}

double LeadingDouble(std::string_view text) {
    double value = 0;
    ReadLeadingDouble(text, value);
    return value;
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
