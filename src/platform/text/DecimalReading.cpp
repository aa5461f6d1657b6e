#include "platform/text/DecimalReading.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

namespace platform {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// White space as the C library's number conversion skips it.
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::size_t SkipDigits(std::string_view text, std::size_t position) {
    while (position < text.size() && IsDigit(text[position])) {
        ++position;
    }
    return position;
}

// The decimal exponent of the leading digit of a number written as digits with an optional
// point, times ten to the given exponent. Only its sign matters to the caller, so the exponent
// is kept far from the limits of the type.
int64_t LeadingDigitExponent(std::string_view mantissa, int64_t exponent) {
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t leading = mantissa.find_first_not_of("0.");
    if (leading == std::string_view::npos) {
        return 0;
    }
    const auto place = leading < point ? static_cast<int64_t>(point - leading - 1)
                                       : -static_cast<int64_t>(leading - point);
    return place + exponent;
}

// Reads a decimal exponent's digits, holding the value within a range that every caller can
// add to without overflow.
int64_t ReadExponent(std::string_view digits) {
    constexpr int64_t kLimit = 1'000'000'000;
    int64_t value = 0;
    for (char c : digits) {
        value = std::min(value * 10 + (c - '0'), kLimit);
    }
    return value;
}

// An empty text is the number 0; any other text without a number is none.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsWhiteSpace);
}

// What the reading found: the value, whether there was a digit at all, and, for a number
// written as digits alone (or with a point and zeros only), its exact magnitude while it
// stays within 64 bits.
struct Reading {
    double value = 0.0;
    bool hasDigits = false;
    bool plainInteger = false;
    bool negative = false;
    bool magnitudeExact = false;
    uint64_t magnitude = 0;
};

// Where the digits of the number end, and their exact value while it stays within 64 bits.
std::size_t ScanMagnitude(std::string_view text, std::size_t position, Reading& reading) {
    reading.magnitudeExact = true;
    for (; position < text.size() && IsDigit(text[position]); ++position) {
        const auto digit = static_cast<uint64_t>(text[position] - '0');
        if (reading.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            reading.magnitudeExact = false;
        } else {
            reading.magnitude = reading.magnitude * 10 + digit;
        }
    }
    return position;
}

// Whether the text from the position on continues the number: a point with digits or an
// exponent, other than a point followed by zeros alone.
bool HasFractionOrExponent(std::string_view text, std::size_t position) {
    if (position < text.size() && text[position] == '.') {
        ++position;
        while (position < text.size() && text[position] == '0') {
            ++position;
        }
        if (position < text.size() && IsDigit(text[position])) {
            return true;
        }
    }
    if (position >= text.size() || (text[position] != 'e' && text[position] != 'E')) {
        return false;
    }
    ++position;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        ++position;
    }
    return position < text.size() && IsDigit(text[position]);
}

Reading Read(std::string_view text) {
    Reading reading;
    std::size_t position = 0;
    while (position < text.size() && IsWhiteSpace(text[position])) {
        ++position;
    }
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        reading.negative = text[position] == '-';
        ++position;
    }
    const std::size_t start = position;
    position = ScanMagnitude(text, position, reading);
    std::size_t digitCount = position - start;
    // Digits alone, the most common number of a script, and digits with a point and zeros
    // need no conversion while a double holds them exactly.
    constexpr uint64_t kExactInDouble = uint64_t{1} << 53;
    if (digitCount > 0 && !HasFractionOrExponent(text, position)) {
        reading.hasDigits = true;
        reading.plainInteger = true;
        if (reading.magnitudeExact && reading.magnitude <= kExactInDouble) {
            const auto value = static_cast<double>(reading.magnitude);
            reading.value = reading.negative ? -value : value;
            return reading;
        }
    }
    if (position < text.size() && text[position] == '.') {
        const std::size_t fraction = position + 1;
        position = SkipDigits(text, fraction);
        digitCount += position - fraction;
    }
    if (digitCount == 0) {
        return reading;
    }
    reading.hasDigits = true;
    const std::string_view mantissa = text.substr(start, position - start);
    int64_t exponent = 0;
    if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
        std::size_t sign = position + 1;
        const bool negativeExponent = sign < text.size() && text[sign] == '-';
        if (sign < text.size() && (text[sign] == '+' || text[sign] == '-')) {
            ++sign;
        }
        const std::size_t end = SkipDigits(text, sign);
        if (end > sign) {
            exponent = ReadExponent(text.substr(sign, end - sign));
            exponent = negativeExponent ? -exponent : exponent;
            position = end;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + position, value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = LeadingDigitExponent(mantissa, exponent) > 0
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    }
    reading.value = reading.negative ? -value : value;
    return reading;
}

// A whole number within [low, high]; with otherForms a number with decimals or an exponent
// counts when its value is whole.
bool ReadWhole(std::string_view text, int64_t low, int64_t high, bool otherForms, int64_t& value) {
    value = 0;
    const Reading reading = Read(text);
    if (!reading.hasDigits) {
        return IsBlank(text);
    }
    int64_t whole = 0;
    if (reading.plainInteger) {
        constexpr uint64_t kLargestNegative = uint64_t{1} << 63;
        const uint64_t limit = reading.negative ? kLargestNegative : kLargestNegative - 1;
        if (!reading.magnitudeExact || reading.magnitude > limit) {
            return false;
        }
        whole = reading.negative ? static_cast<int64_t>(0 - reading.magnitude)
                                 : static_cast<int64_t>(reading.magnitude);
    } else {
        constexpr double kTwoTo63 = 9223372036854775808.0;
        if (!otherForms || reading.value != std::trunc(reading.value) ||
            !(reading.value >= -kTwoTo63) || !(reading.value < kTwoTo63)) {
            return false;
        }
        whole = static_cast<int64_t>(reading.value);
    }
    if (whole < low || whole > high) {
        return false;
    }
    value = whole;
    return true;
}

}  // namespace

double ReadDecimal(std::string_view text) {
    return Read(text).value;
}

bool ReadFiniteDecimal(std::string_view text, double& value) {
    const Reading reading = Read(text);
    value = reading.value;
    if (!reading.hasDigits) {
        return IsBlank(text);
    }
    return std::isfinite(reading.value);
}

bool ReadWholeDecimal(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    return ReadWhole(text, low, high, true, value);
}

bool ReadLeadingInteger(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    return ReadWhole(text, low, high, false, value);
}

}  // namespace platform
