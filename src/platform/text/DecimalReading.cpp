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

// Past a point that follows a number's digits with zeros alone behind it ("1.00").
std::size_t SkipZeroDecimals(std::string_view text, std::size_t position) {
    if (position < text.size() && text[position] == '.') {
        ++position;
        while (position < text.size() && text[position] == '0') {
            ++position;
        }
    }
    return position;
}

// The most digits a whole number within 64 bits has.
constexpr int64_t kLargestWholeDigits = 19;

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
    // A number too small for a double other than zero, read as 0.
    bool underflow = false;
    uint64_t magnitude = 0;
    // Where the digits (and the point) of the number start, where they end, and where the
    // number ends, past its exponent; the exponent's value, held far from the type's limits.
    std::size_t start = 0;
    std::size_t mantissaEnd = 0;
    std::size_t end = 0;
    int64_t exponent = 0;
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
    reading.start = start;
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
            reading.mantissaEnd = SkipZeroDecimals(text, position);
            reading.end = reading.mantissaEnd;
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
    reading.mantissaEnd = position;
    const std::string_view mantissa = text.substr(start, position - start);
    if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
        std::size_t sign = position + 1;
        const bool negativeExponent = sign < text.size() && text[sign] == '-';
        if (sign < text.size() && (text[sign] == '+' || text[sign] == '-')) {
            ++sign;
        }
        const std::size_t end = SkipDigits(text, sign);
        if (end > sign) {
            reading.exponent = ReadExponent(text.substr(sign, end - sign));
            reading.exponent = negativeExponent ? -reading.exponent : reading.exponent;
            position = end;
        }
    }
    reading.end = position;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + position, value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        const bool beyond = LeadingDigitExponent(mantissa, reading.exponent) > 0;
        value = beyond ? std::numeric_limits<double>::infinity() : 0.0;
        reading.underflow = !beyond;
    }
    reading.value = reading.negative ? -value : value;
    return reading;
}

// The digits of a number read, without its point and without leading and trailing zeros
// (digits[first, last), '.' skipped), and the power of ten they are multiplied by.
struct Significand {
    std::string_view digits;
    std::size_t first = 0;
    std::size_t last = 0;
    int64_t scale = 0;

    bool IsZero() const { return first == last; }
    // No digit of the number lies after the point.
    bool IsWhole() const { return IsZero() || scale >= 0; }
};

Significand SignificandOf(std::string_view text, const Reading& reading) {
    Significand significand;
    const std::string_view digits = text.substr(reading.start, reading.mantissaEnd - reading.start);
    significand.digits = digits;
    const std::size_t point = std::min(digits.find('.'), digits.size());
    significand.scale = reading.exponent;
    if (point < digits.size()) {
        significand.scale -= static_cast<int64_t>(digits.size() - point - 1);
    }
    std::size_t first = 0;
    while (first < digits.size() && (digits[first] == '0' || digits[first] == '.')) {
        ++first;
    }
    std::size_t last = digits.size();
    // A trailing zero taken off the digits is a power of ten more, on either side of the point.
    while (last > first && (digits[last - 1] == '0' || digits[last - 1] == '.')) {
        if (digits[last - 1] == '0') {
            ++significand.scale;
        }
        --last;
    }
    significand.first = first;
    significand.last = last;
    return significand;
}

// The whole number the digits of the reading stand for, exact to the last digit of 64 bits:
// false when it has a fraction or lies beyond 64 bits.
bool ExactWhole(std::string_view text, const Reading& reading, int64_t& value) {
    value = 0;
    constexpr uint64_t kLargestNegative = uint64_t{1} << 63;
    const uint64_t limit = reading.negative ? kLargestNegative : kLargestNegative - 1;
    // Digits alone, the common case of a stored number: the reading has their value already.
    if (reading.plainInteger && reading.magnitudeExact) {
        if (reading.magnitude > limit) {
            return false;
        }
        value = reading.negative ? static_cast<int64_t>(0 - reading.magnitude)
                                 : static_cast<int64_t>(reading.magnitude);
        return true;
    }
    const Significand significand = SignificandOf(text, reading);
    if (significand.IsZero()) {
        return true;
    }
    if (!significand.IsWhole() || significand.scale > kLargestWholeDigits) {
        return false;
    }
    uint64_t magnitude = 0;
    const auto append = [&magnitude, limit](uint64_t digit) {
        if (magnitude > (limit - digit) / 10) {
            return false;
        }
        magnitude = magnitude * 10 + digit;
        return true;
    };
    for (std::size_t i = significand.first; i < significand.last; ++i) {
        const char c = significand.digits[i];
        if (c != '.' && !append(static_cast<uint64_t>(c - '0'))) {
            return false;
        }
    }
    for (int64_t i = 0; i < significand.scale; ++i) {
        if (!append(0)) {
            return false;
        }
    }
    value =
        reading.negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// The reading's whole number when it lies within [low, high].
bool WholeWithin(std::string_view text, const Reading& reading, int64_t low, int64_t high,
                 int64_t& value) {
    int64_t whole = 0;
    if (!ExactWhole(text, reading, whole) || whole < low || whole > high) {
        return false;
    }
    value = whole;
    return true;
}

// Nothing but white space from the position on.
bool OnlyBlanksFrom(std::string_view text, std::size_t position) {
    return IsBlank(text.substr(std::min(position, text.size())));
}

}  // namespace

double ReadDecimal(std::string_view text) {
    return Read(text).value;
}

double ReadTruncatedDecimal(std::string_view text) {
    return std::trunc(Read(text).value);
}

bool ReadFiniteDecimal(std::string_view text, double& value) {
    const Reading reading = Read(text);
    value = reading.value;
    if (!reading.hasDigits) {
        return IsBlank(text);
    }
    return std::isfinite(reading.value);
}

bool ReadLeadingInteger(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    value = 0;
    const Reading reading = Read(text);
    if (!reading.hasDigits) {
        return IsBlank(text);
    }
    return reading.plainInteger && WholeWithin(text, reading, low, high, value);
}

bool ReadNumberText(std::string_view text, double& value) {
    const Reading reading = Read(text);
    value = 0;
    if (!reading.hasDigits || reading.underflow || !std::isfinite(reading.value) ||
        !OnlyBlanksFrom(text, reading.end)) {
        return false;
    }
    value = reading.value;
    return true;
}

bool ReadWholeNumberText(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    value = 0;
    const Reading reading = Read(text);
    return reading.hasDigits && OnlyBlanksFrom(text, reading.end) &&
           WholeWithin(text, reading, low, high, value);
}

bool ReadIntegerText(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    value = 0;
    const Reading reading = Read(text);
    return reading.hasDigits && reading.plainInteger && OnlyBlanksFrom(text, reading.end) &&
           WholeWithin(text, reading, low, high, value);
}

bool ReadWholeNumberText(std::string_view text, double& value) {
    value = 0;
    const Reading reading = Read(text);
    if (!reading.hasDigits || !std::isfinite(reading.value) || !OnlyBlanksFrom(text, reading.end)) {
        return false;
    }
    // Read off the digits, so that a fraction too small for the double's precision is seen.
    if (!SignificandOf(text, reading).IsWhole()) {
        return false;
    }
    value = reading.value;
    return true;
}

namespace {

template <typename Integer>
bool ReadDigitsOnly(std::string_view text, Integer& value, int base) {
    Integer read = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, read, base);
    if (error != std::errc() || stop != end) {
        return false;
    }
    value = read;
    return true;
}

}  // namespace

bool ReadIntegerDigits(std::string_view text, int32_t& value, int base) {
    return ReadDigitsOnly(text, value, base);
}

bool ReadIntegerDigits(std::string_view text, uint32_t& value, int base) {
    return ReadDigitsOnly(text, value, base);
}

bool ReadIntegerDigits(std::string_view text, int64_t& value, int base) {
    return ReadDigitsOnly(text, value, base);
}

bool ReadIntegerDigits(std::string_view text, uint64_t& value, int base) {
    return ReadDigitsOnly(text, value, base);
}

}  // namespace platform
