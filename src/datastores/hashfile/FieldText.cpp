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

// The value of the next run of digits at or after p, which moves past it; 0 when none is left.
uint32_t NextNumber(const char*& p) {
    while (*p != 0 && !IsDigit(*p)) {
        ++p;
    }
    uint32_t value = 0;
    while (IsDigit(*p)) {
        value = value * 10 + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    return value;
}

// The fraction after the six numbers of a timestamp: trimmed, one leading non-digit dropped,
// trimmed again, padded with nine zeros, and the first nine characters read.
uint32_t FractionOf(const char* rest) {
    while (IsSpace(*rest)) {
        ++rest;
    }
    if (*rest == 0) {
        return 0;
    }
    if (!IsDigit(*rest)) {
        ++rest;
    }
    while (IsSpace(*rest)) {
        ++rest;
    }
    char digits[10] = "000000000";
    for (int i = 0; i < 9 && rest[i] != 0; ++i) {
        digits[i] = rest[i];
    }
    return static_cast<uint32_t>(LeadingInteger(digits));
}

}  // namespace

int64_t LeadingInteger(const char* text) {
    const char* p = text;
    while (IsSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    uint64_t value = 0;
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    for (; IsDigit(*p); ++p) {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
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

TimeStruct ParseTimeText(const char* text) {
    TimeStruct time;
    time.hour = static_cast<uint16_t>(NextNumber(text));
    time.minute = static_cast<uint16_t>(NextNumber(text));
    time.second = static_cast<uint16_t>(NextNumber(text));
    return time;
}

DateStruct ParseDateText(const char* text) {
    DateStruct date;
    date.year = static_cast<int16_t>(NextNumber(text));
    date.month = static_cast<uint16_t>(NextNumber(text));
    date.day = static_cast<uint16_t>(NextNumber(text));
    return date;
}

TimestampStruct ParseTimestampText(const char* text) {
    TimestampStruct stamp;
    stamp.year = static_cast<int16_t>(NextNumber(text));
    stamp.month = static_cast<uint16_t>(NextNumber(text));
    stamp.day = static_cast<uint16_t>(NextNumber(text));
    stamp.hour = static_cast<uint16_t>(NextNumber(text));
    stamp.minute = static_cast<uint16_t>(NextNumber(text));
    stamp.second = static_cast<uint16_t>(NextNumber(text));
    stamp.fraction = FractionOf(text);
    return stamp;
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
