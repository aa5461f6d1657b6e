#include "programs/mornik/ColumnConversions.h"

#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/odbc/OdbcValueRoom.h"

namespace mornik {

namespace {

// FormatDouble rounds to this many decimals and keeps at most this many significant digits.
constexpr int kRoundedDecimals = 12;
constexpr size_t kSignificantDigits = 15;
// Beyond this position of the point the exponent form is written.
constexpr int kLargestPointPosition = 30;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The exponent form with 16 significant digits, a point in the mantissa and an exponent of at
// least three digits ("1.e+040", "1.5e-031").
std::string ExponentForm(double value) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.15e", value);
    std::string_view text = digits;
    const size_t exponentAt = text.find('e');
    std::string mantissa(text.substr(0, exponentAt));
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') {
            mantissa.pop_back();
        }
    }
    const int exponent = std::atoi(digits + exponentAt + 1);
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "e%c%03d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    if (mantissa.find('.') == std::string::npos) {
        mantissa += '.';
    }
    return mantissa + exponentText;
}

// The digits of the value rounded to twelve decimals, without sign and leading zeros, and the
// position of the point among them (0 or less: that many zeros follow the point first).
struct RoundedDigits {
    std::string digits;
    int pointPosition = 0;
};

RoundedDigits RoundToDecimals(double magnitude) {
    std::string text(400, '\0');
    const int length = std::snprintf(text.data(), text.size(), "%.*f", kRoundedDecimals, magnitude);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    const size_t point = text.find('.');
    std::string integerPart = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    RoundedDigits rounded;
    if (integerPart != "0") {
        rounded.pointPosition = static_cast<int>(integerPart.size());
        rounded.digits = integerPart + fraction;
        return rounded;
    }
    const size_t firstDigit = fraction.find_first_not_of('0');
    if (firstDigit == std::string::npos) {
        return rounded;
    }
    rounded.pointPosition = -static_cast<int>(firstDigit);
    rounded.digits = fraction.substr(firstDigit);
    return rounded;
}

void RemoveTrailingZeros(std::string& text) {
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
}

std::string PlainForm(bool negative, const RoundedDigits& rounded) {
    std::string text = negative ? "-" : "";
    const size_t integerDigits =
        rounded.pointPosition > 0 ? static_cast<size_t>(rounded.pointPosition) : 1;
    if (rounded.pointPosition > 0) {
        text += rounded.digits.substr(0, integerDigits);
        text += '.';
        // Beyond fifteen digits before the point the fraction holds no significant digit.
        if (integerDigits <= kSignificantDigits) {
            text += rounded.digits.substr(integerDigits);
        }
    } else {
        text += "0.";
        text.append(static_cast<size_t>(-rounded.pointPosition), '0');
        text += rounded.digits;
    }
    RemoveTrailingZeros(text);
    const size_t point = text.find('.');
    const size_t firstDigit = negative ? 1 : 0;
    if (integerDigits <= kSignificantDigits && text.size() - firstDigit - 1 > kSignificantDigits) {
        text.resize(firstDigit + kSignificantDigits + 1);
        RemoveTrailingZeros(text);
    }
    if (text.size() == point + 1) {
        text.pop_back();
    }
    return text;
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
            description.cType = SQL_C_CHAR;
            description.bufferSize = platform::kOdbcIntegerTextRoom;
            return true;
        default:
            return true;
    }
}

std::string FormatDouble(double value) {
    // As the engine writes them.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    const RoundedDigits rounded = RoundToDecimals(std::fabs(value));
    if (rounded.digits.empty()) {
        return "0.";
    }
    if (rounded.pointPosition < -kLargestPointPosition ||
        rounded.pointPosition > kLargestPointPosition) {
        return ExponentForm(value);
    }
    std::string text = PlainForm(value < 0, rounded);
    if (text.empty()) {
        text = "0";
    }
    if (text.find('.') == std::string::npos) {
        text += '.';
    }
    return text;
}

int32_t ScanNumber(std::string_view& cursor) {
    while (!cursor.empty() && !IsDigit(cursor.front())) {
        cursor.remove_prefix(1);
    }
    int64_t number = 0;
    while (!cursor.empty() && IsDigit(cursor.front())) {
        number = std::min<int64_t>(number * 10 + (cursor.front() - '0'),
                                   std::numeric_limits<int32_t>::max());
        cursor.remove_prefix(1);
    }
    return static_cast<int32_t>(number);
}

int64_t LeadingWideInteger(std::string_view text) {
    // Far beyond 32 bits, and ten times it still fits 64.
    constexpr int64_t kLimit = 100'000'000'000'000'000;
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t number = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        number = std::min<int64_t>(number * 10 + (text[at] - '0'), kLimit);
    }
    return negative ? -number : number;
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
