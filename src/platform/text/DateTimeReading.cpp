#include "platform/text/DateTimeReading.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace platform {

namespace {

constexpr int32_t kLargestYear = 32767;
constexpr int32_t kLastHour = 23;
constexpr int32_t kLastMinute = 59;
constexpr int32_t kLastSecond = 59;
constexpr int kFractionDigits = 9;
// A number beyond every part of a date or a time is held at this value while it is read.
constexpr int32_t kNumberCap = 1'000'000'000;
// The numbers of a timestamp with its fraction, and one more to see a text with too many.
constexpr int kMostNumbers = 8;
constexpr int kDateNumbers = 3;
constexpr int kTimeNumbers = 3;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::size_t SkipWhite(std::string_view text, std::size_t position) {
    while (position < text.size() && IsWhite(text[position])) {
        ++position;
    }
    return position;
}

std::size_t SkipDigits(std::string_view text, std::size_t position) {
    while (position < text.size() && IsDigit(text[position])) {
        ++position;
    }
    return position;
}

int32_t ValueOf(std::string_view digits) {
    int64_t value = 0;
    for (char c : digits) {
        value = std::min<int64_t>(value * 10 + (c - '0'), kNumberCap);
    }
    return static_cast<int32_t>(value);
}

// One number of the text and the separator before it: its character, ' ' for white space, 0
// for the first number.
struct Number {
    std::string_view digits;
    int32_t value = 0;
    char separator = 0;
};

struct Numbers {
    std::array<Number, kMostNumbers> items;
    int count = 0;

    const Number& operator[](int index) const { return items[static_cast<std::size_t>(index)]; }
};

// The numbers of a text of numbers with one character or a run of white space between two of
// them, white space around it allowed; false for any other text. Which separators stand where
// is for the caller to check.
bool SplitNumbers(std::string_view text, Numbers& numbers) {
    std::size_t position = SkipWhite(text, 0);
    char separator = 0;
    while (position < text.size() && IsDigit(text[position])) {
        if (numbers.count == kMostNumbers) {
            return false;
        }
        const std::size_t start = position;
        position = SkipDigits(text, position);
        const std::string_view digits = text.substr(start, position - start);
        numbers.items[static_cast<std::size_t>(numbers.count++)] = {digits, ValueOf(digits),
                                                                    separator};
        if (SkipWhite(text, position) == text.size()) {
            return true;
        }
        if (IsWhite(text[position])) {
            separator = ' ';
            position = SkipWhite(text, position);
        } else {
            separator = text[position++];
        }
    }
    return false;
}

bool IsTimeOfDay(const DateTimeParts& parts) {
    return parts.hour <= kLastHour && parts.minute <= kLastMinute && parts.second <= kLastSecond;
}

// Nanoseconds of the digits after a point: false when a digit beyond the ninth is not zero.
bool ReadFraction(std::string_view digits, uint32_t& nanoseconds) {
    nanoseconds = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i >= kFractionDigits) {
            if (digits[i] != '0') {
                return false;
            }
            continue;
        }
        nanoseconds = nanoseconds * 10 + static_cast<uint32_t>(digits[i] - '0');
    }
    for (std::size_t i = digits.size(); i < kFractionDigits; ++i) {
        nanoseconds *= 10;
    }
    return true;
}

// The time of day from the numbers [first, numbers.count): one to three numbers between colons,
// or three between points, then, right after the seconds' digits, a point or a comma and the
// fraction of a second.
bool ReadTimeNumbers(const Numbers& numbers, int first, bool withFraction, DateTimeParts& parts) {
    const int count = numbers.count - first;
    if (count < 1 || count > kTimeNumbers + 1) {
        return false;
    }
    const int timeCount = std::min(count, kTimeNumbers);
    const char separator = timeCount > 1 ? numbers[first + 1].separator : ':';
    if (separator != ':' && (separator != '.' || timeCount < kTimeNumbers)) {
        return false;
    }
    int32_t* const fields[] = {&parts.hour, &parts.minute, &parts.second};
    for (int i = 0; i < timeCount; ++i) {
        const Number& number = numbers[first + i];
        if (i > 0 && number.separator != separator) {
            return false;
        }
        *fields[i] = number.value;
    }
    if (count > kTimeNumbers) {
        const Number& fraction = numbers[first + kTimeNumbers];
        if ((fraction.separator != '.' && fraction.separator != ',') ||
            !ReadFraction(fraction.digits, parts.nanoseconds) ||
            (!withFraction && parts.nanoseconds != 0)) {
            return false;
        }
    }
    return IsTimeOfDay(parts);
}

// Year, month and day from the first three numbers, between two equal separators: '-', '/' or
// '.'.
bool ReadDateNumbers(const Numbers& numbers, DateTimeParts& parts) {
    if (numbers.count < kDateNumbers) {
        return false;
    }
    const char separator = numbers[1].separator;
    if ((separator != '-' && separator != '/' && separator != '.') ||
        numbers[2].separator != separator) {
        return false;
    }
    parts.year = numbers[0].value;
    parts.month = numbers[1].value;
    parts.day = numbers[2].value;
    return IsCalendarDate(parts.year, parts.month, parts.day);
}

// The digits at the position, at least one and at most most, as a number; the position moves
// past them.
bool ReadFixedDigits(std::string_view text, std::size_t& position, std::size_t most,
                     int32_t& value) {
    const std::size_t end = std::min(SkipDigits(text, position), position + most);
    if (end == position || (end < text.size() && IsDigit(text[end]))) {
        return false;
    }
    value = ValueOf(text.substr(position, end - position));
    position = end;
    return true;
}

bool ReadCharacter(std::string_view text, std::size_t& position, char expected) {
    if (position >= text.size() || text[position] != expected) {
        return false;
    }
    ++position;
    return true;
}

}  // namespace

bool IsCalendarDate(int32_t year, int32_t month, int32_t day) {
    static constexpr std::array<int32_t, 12> kDays = {31, 28, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
    if (year < 1 || year > kLargestYear || month < 1 || month > 12 || day < 1) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int32_t days = kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
    return day <= days;
}

bool ReadDateText(std::string_view text, DateTimeParts& parts) {
    parts = DateTimeParts{};
    Numbers numbers;
    return SplitNumbers(text, numbers) && numbers.count == kDateNumbers &&
           ReadDateNumbers(numbers, parts);
}

bool ReadTimeText(std::string_view text, bool withFraction, DateTimeParts& parts) {
    parts = DateTimeParts{};
    Numbers numbers;
    return SplitNumbers(text, numbers) && ReadTimeNumbers(numbers, 0, withFraction, parts);
}

// The time follows the date after white space, a 'T' or a '-' (the form this system writes).
bool ReadTimestampText(std::string_view text, DateTimeParts& parts) {
    parts = DateTimeParts{};
    Numbers numbers;
    if (!SplitNumbers(text, numbers) || !ReadDateNumbers(numbers, parts)) {
        return false;
    }
    if (numbers.count == kDateNumbers) {
        return true;
    }
    const char separator = numbers[kDateNumbers].separator;
    return (separator == ' ' || separator == 'T' || separator == '-') &&
           ReadTimeNumbers(numbers, kDateNumbers, true, parts);
}

bool ReadIsoDateText(std::string_view text, DateTimeParts& parts) {
    parts = DateTimeParts{};
    std::size_t position = SkipWhite(text, 0);
    if (!ReadFixedDigits(text, position, 4, parts.year) || !ReadCharacter(text, position, '-') ||
        !ReadFixedDigits(text, position, 2, parts.month) || !ReadCharacter(text, position, '-') ||
        !ReadFixedDigits(text, position, 2, parts.day) ||
        !IsCalendarDate(parts.year, parts.month, parts.day)) {
        return false;
    }
    const std::size_t timeStart = SkipWhite(text, position);
    if (timeStart == text.size()) {
        return true;
    }
    if (timeStart == position) {
        return false;
    }
    position = timeStart;
    if (!ReadFixedDigits(text, position, 2, parts.hour) || !ReadCharacter(text, position, ':') ||
        !ReadFixedDigits(text, position, 2, parts.minute)) {
        return false;
    }
    if (position < text.size() && text[position] == ':' &&
        (!ReadCharacter(text, position, ':') ||
         !ReadFixedDigits(text, position, 2, parts.second))) {
        return false;
    }
    return SkipWhite(text, position) == text.size() && IsTimeOfDay(parts);
}

}  // namespace platform
