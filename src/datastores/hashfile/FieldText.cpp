/*
 * Converts field values between text and structs, and numbers to text through a printf format. The
 * Parse functions leave the reading to the platform's readers and narrow the parts to the struct
 * members; the Format functions write fixed patterns. BuildNumberFormat turns a field's format
 * text into a printf format with bounded width and precision, and ApplyNumberFormat relies on
 * those bounds for its buffer, so it should be given only formats built there.
 */
#include "datastores/hashfile/FieldText.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/text/DateTimeReading.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

TimeStruct TimeOf(const platform::DateTimeParts& parts) {
    return {static_cast<uint16_t>(parts.hour), static_cast<uint16_t>(parts.minute),
            static_cast<uint16_t>(parts.second)};
}

}  // namespace

int64_t TruncateDouble(double value) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // Written as a negated range test so that NaN, which fails every comparison, is caught too;
    // converting such values to an integer is undefined in C++.
    if (!(value > -kTwoTo63 && value < kTwoTo63)) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
}

bool ParseTimeText(std::string_view text, TimeStruct& time) {
    platform::DateTimeParts parts;
    const bool read = platform::ReadTimeText(text, false, parts);
    // Set even when the text is refused, so callers must go by the returned value.
    time = TimeOf(parts);
    return read;
}

bool ParseTimeOfDayText(std::string_view text, TimeStruct& time, uint32_t& fraction) {
    platform::DateTimeParts parts;
    const bool read = platform::ReadTimeText(text, true, parts);
    time = TimeOf(parts);
    fraction = parts.nanoseconds;
    return read;
}

bool ParseDateText(std::string_view text, DateStruct& date) {
    platform::DateTimeParts parts;
    const bool read = platform::ReadDateText(text, parts);
    date = {static_cast<int16_t>(parts.year), static_cast<uint16_t>(parts.month),
            static_cast<uint16_t>(parts.day)};
    return read;
}

bool ParseTimestampText(std::string_view text, TimestampStruct& stamp) {
    platform::DateTimeParts parts;
    const bool read = platform::ReadTimestampText(text, parts);
    stamp = TimestampOf(parts);
    return read;
}

TimestampStruct TimestampOf(const platform::DateTimeParts& parts) {
    TimestampStruct stamp;
    stamp.year = static_cast<int16_t>(parts.year);
    stamp.month = static_cast<uint16_t>(parts.month);
    stamp.day = static_cast<uint16_t>(parts.day);
    stamp.hour = static_cast<uint16_t>(parts.hour);
    stamp.minute = static_cast<uint16_t>(parts.minute);
    stamp.second = static_cast<uint16_t>(parts.second);
    stamp.fraction = parts.nanoseconds;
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
    // Room for the widest members: 18 characters of date, 17 of time, 10 of fraction and 2
    // separators make 47.
    char text[64];
    // The fraction is padded to nine digits because it counts nanoseconds: 5 is written as
    // .000000005.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d:%02d:%02d.%09lu", stamp.year, stamp.month,
                  stamp.day, stamp.hour, stamp.minute, stamp.second,
                  static_cast<unsigned long>(stamp.fraction));
    out.Assign(text);
}

// For example, "10.2" becomes "%10.2lf" and "-8.3" becomes "%-8.3lf".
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
        // Without a width there is no number format, which the empty string stands for.
        return {};
    }
    const char* widthStart = p;
    int width = 0;
    for (; IsDigit(*p); ++p) {
        // Stops growing once past 100, so a long run of digits cannot overflow: 12345 goes 1, 12,
        // 123 and stays there.
        width = width > kLargestWidth ? width : width * 10 + (*p - '0');
    }
    if (width > kLargestWidth) {
        width = kLargestWidth;
        format += "100";
        room -= 3;
    } else {
        // The digits are copied as written, leading zeros included, and stop while one place is
        // left for the point.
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
        // A precision above the width is cut to one less than the width: "5.8" becomes "%5.4lf".
        // As the width is at most 100, so is the precision.
        format += std::to_string(width > 0 ? width - 1 : 0);
    }
    // Any text after the precision is dropped, so the format holds a single conversion and takes
    // exactly one double.
    format += "lf";
    return format;
}

void ApplyNumberFormat(const std::string& format, double value, TextString& out) {
    // BuildNumberFormat keeps the width and the precision within 100, so the longest text is
    // the largest double at that precision: a sign, 309 digits, the point and 100 decimals.
    constexpr int kLongestText = 411;
    char text[kLongestText + 1];
    const int length = std::snprintf(text, sizeof text, format.c_str(), value);
    // snprintf returns the length the whole text would have, so it is capped at what the buffer
    // holds.
    out.AssignBytes(text, std::min(length, kLongestText));
}
