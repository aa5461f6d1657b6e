#include "datastores/hashfile/FieldText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The largest numbers the fields of a date, time or timestamp hold: a signed 16-bit year, the
// other fields unsigned 16 bits, the fraction in nanoseconds.
constexpr uint32_t kMaxYear = std::numeric_limits<int16_t>::max();
constexpr uint32_t kMaxTimeField = std::numeric_limits<uint16_t>::max();
constexpr int kFractionDigits = 9;

// The value of the next run of digits at or after p, which moves past it; 0 when none is left.
// False when the number is above the limit: then the value is the limit. False too for a
// negative number, which no field of a date or time holds: a minus sign directly before the
// digits, unless it follows the previous number's digits as a separator ("2024-01-05"); the
// first number of a text has no previous one.
bool NextNumber(const char*& p, uint32_t limit, uint32_t& value, bool first = false) {
    const char* start = p;
    while (*p != 0 && !IsDigit(*p)) {
        ++p;
    }
    const bool negative = IsDigit(*p) && p > start && p[-1] == '-' && (first || p - 1 > start);
    uint64_t number = 0;
    while (IsDigit(*p)) {
        number =
            std::min<uint64_t>(number * 10 + static_cast<uint64_t>(*p - '0'), uint64_t{limit} + 1);
        ++p;
    }
    value = static_cast<uint32_t>(std::min<uint64_t>(number, limit));
    return number <= limit && !negative;
}

// Digits after a point that ends the seconds: a fraction, which a time without one holds only
// when they are zeros.
bool NoFraction(const char* rest) {
    if (*rest != '.' && *rest != ',') {
        return true;
    }
    for (++rest; IsDigit(*rest); ++rest) {
        if (*rest != '0') {
            return false;
        }
    }
    return true;
}

// The three numbers of a date (or of a time) from p onwards, which moves past them.
bool ReadDateNumbers(const char*& p, DateStruct& date) {
    uint32_t year = 0;
    uint32_t month = 0;
    uint32_t day = 0;
    bool fits = NextNumber(p, kMaxYear, year, true);
    fits = NextNumber(p, kMaxTimeField, month) && fits;
    fits = NextNumber(p, kMaxTimeField, day) && fits;
    date.year = static_cast<int16_t>(year);
    date.month = static_cast<uint16_t>(month);
    date.day = static_cast<uint16_t>(day);
    return fits;
}

bool ReadTimeNumbers(const char*& p, TimeStruct& time, bool first) {
    uint32_t numbers[3];
    bool fits = true;
    for (uint32_t& number : numbers) {
        fits = NextNumber(p, kMaxTimeField, number, first) && fits;
        first = false;
    }
    time.hour = static_cast<uint16_t>(numbers[0]);
    time.minute = static_cast<uint16_t>(numbers[1]);
    time.second = static_cast<uint16_t>(numbers[2]);
    return fits;
}

// The fraction after the six numbers of a timestamp: trimmed, one leading non-digit dropped,
// trimmed again, padded with nine zeros, and the first nine characters read. False when digits
// beyond the nanoseconds would be lost (trailing zeros lose nothing).
bool FractionOf(const char* rest, uint32_t& fraction) {
    fraction = 0;
    while (IsSpace(*rest)) {
        ++rest;
    }
    if (*rest == 0) {
        return true;
    }
    if (!IsDigit(*rest)) {
        ++rest;
    }
    while (IsSpace(*rest)) {
        ++rest;
    }
    char digits[kFractionDigits + 1] = "000000000";
    int count = 0;
    for (; count < kFractionDigits && rest[count] != 0; ++count) {
        digits[count] = rest[count];
    }
    fraction = static_cast<uint32_t>(LeadingInteger(digits));
    if (count < kFractionDigits || !IsDigit(rest[count - 1])) {
        return true;
    }
    for (const char* beyond = rest + count; IsDigit(*beyond); ++beyond) {
        if (*beyond != '0') {
            return false;
        }
    }
    return true;
}

// The leading integer after blanks and an optional sign, clamped to the 64-bit range; returns
// where its digits end and tells whether it was clamped.
const char* ScanLeadingInteger(const char* text, int64_t& value, bool& clamped) {
    const char* p = text;
    while (IsSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    uint64_t magnitude = 0;
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    clamped = false;
    for (; IsDigit(*p); ++p) {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (magnitude > (limit - digit) / 10) {
            clamped = true;
            magnitude = limit;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return p;
}

bool IsExponentAt(const char* p) {
    if (*p != 'e' && *p != 'E') {
        return false;
    }
    const char* digits = p + 1 + ((p[1] == '+' || p[1] == '-') ? 1 : 0);
    return IsDigit(*digits);
}

}  // namespace

int64_t LeadingInteger(const char* text, bool* clamped) {
    int64_t value = 0;
    bool beyond = false;
    ScanLeadingInteger(text, value, beyond);
    if (clamped != nullptr) {
        *clamped = beyond;
    }
    return value;
}

bool WholeLeadingInteger(const char* text, int64_t& value) {
    bool clamped = false;
    const char* p = ScanLeadingInteger(text, value, clamped);
    if (*p == '.') {
        for (++p; *p == '0'; ++p) {
        }
        if (IsDigit(*p)) {
            return false;
        }
    }
    return !clamped && !IsExponentAt(p);
}

int32_t LeadingInteger32(const char* text) {
    const int64_t value = LeadingInteger(text);
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

double LeadingDouble(const char* text) {
    const char* p = text;
    while (IsSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    double value = 0.0;
    const auto result = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

int64_t TruncateDouble(double value) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(value > -kTwoTo63 && value < kTwoTo63)) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
}

bool ParseTimeText(const char* text, TimeStruct& time) {
    const bool fits = ReadTimeNumbers(text, time, true);
    return NoFraction(text) && fits;
}

bool ParseTimeOfDayText(const char* text, TimeStruct& time, uint32_t& fraction) {
    const bool fits = ReadTimeNumbers(text, time, true);
    return FractionOf(text, fraction) && fits;
}

bool ParseDateText(const char* text, DateStruct& date) {
    return ReadDateNumbers(text, date);
}

bool ParseTimestampText(const char* text, TimestampStruct& stamp) {
    DateStruct date;
    TimeStruct time;
    bool fits = ReadDateNumbers(text, date);
    fits = ReadTimeNumbers(text, time, false) && fits;
    fits = FractionOf(text, stamp.fraction) && fits;
    stamp.year = date.year;
    stamp.month = date.month;
    stamp.day = date.day;
    stamp.hour = time.hour;
    stamp.minute = time.minute;
    stamp.second = time.second;
    return fits;
}

void FormatTime(const TimeStruct& time, TextString& out) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    out.Assign(text);
}

void FormatDate(const DateStruct& date, TextString& out) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    out.Assign(text);
}

void FormatTimestamp(const TimestampStruct& stamp, TextString& out) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d:%02d:%02d.%09lu", stamp.year, stamp.month,
                  stamp.day, stamp.hour, stamp.minute, stamp.second,
                  static_cast<unsigned long>(stamp.fraction));
    out.Assign(text);
}

std::string BuildNumberFormat(const char* numberFormat) {
    constexpr int kLargestWidth = 100;
    // A format is kept within 100 characters: this is what "%", "lf", its end and the
    // precision's first digit leave for the flags, the width and the point.
    constexpr int kRoomForFlagsAndWidth = 95;
    const char* p = numberFormat;
    std::string format = "%";
    int room = kRoomForFlagsAndWidth;
    while (*p == ' ') {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        format += *p++;
        --room;
    }
    if (*p == '0') {
        format += *p++;
        --room;
    }
    if (!IsDigit(*p)) {
        return {};
    }
    const char* widthStart = p;
    int width = 0;
    for (; IsDigit(*p); ++p) {
        width = width > kLargestWidth ? width : width * 10 + (*p - '0');
    }
    if (width > kLargestWidth) {
        width = kLargestWidth;
        format += "100";
        room -= 3;
    } else {
        for (const char* digit = widthStart; digit < p && room >= 2; ++digit, --room) {
            format += *digit;
        }
    }
    if (*p == '.' && room > 0) {
        format += '.';
        ++p;
        --room;
    }
    const char* precisionStart = p;
    int precision = 0;
    for (; IsDigit(*p); ++p) {
        precision = precision > kLargestWidth ? precision : precision * 10 + (*p - '0');
    }
    if (precision <= width) {
        format.append(precisionStart, p);
    } else {
        format += std::to_string(width > 0 ? width - 1 : 0);
    }
    format += "lf";
    return format;
}

void ApplyNumberFormat(const std::string& format, double value, TextString& out) {
    // BuildNumberFormat keeps the width and the precision within 100, so the longest text is
    // the largest double at that precision: a sign, 309 digits, the point and 100 decimals.
    constexpr int kLongestText = 411;
    char text[kLongestText + 1];
    const int length = std::snprintf(text, sizeof text, format.c_str(), value);
    out.AssignBytes(text, std::min(length, kLongestText));
}
