#include "platform/text/DecimalText.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace platform {

namespace {

constexpr int kFixedDecimals = 12;
// From this magnitude on, 12 decimals would make more than 15 significant digits.
constexpr double kFewerDecimalsFrom = 1e3;
// Beyond this distance of the point from the first digit the exponent form is written.
constexpr int kMaxPointPosition = 30;
// A whole number below it is exact in a double and written as its digits.
constexpr double kExactWholeLimit = 1e15;

// Any finite double in fixed notation with 12 decimals: sign, 309 integer digits, point and
// decimals.
constexpr size_t kFixedRoom =
    1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + kFixedDecimals + 8;
using FixedBuffer = std::array<char, kFixedRoom>;

// The digits of a value rounded to the given decimals without leading zeros, and the position
// of the decimal point relative to them (the classic fixed-point conversion).
struct FixedDigits {
    std::string_view digits;
    int pointPosition = 0;
    bool negative = false;
};

FixedDigits ConvertFixed(double value, int decimals, FixedBuffer& buffer) {
    const auto converted = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, decimals);
    char* begin = buffer.data();
    char* end = converted.ptr;
    FixedDigits result;
    result.negative = *begin == '-';
    begin += result.negative ? 1 : 0;
    char* point = std::find(begin, end, '.');  // none with 0 decimals
    result.pointPosition = static_cast<int>(point - begin);
    if (point != end) {
        std::memmove(point, point + 1, end - point - 1);
        --end;
    }
    while (begin < end && *begin == '0') {
        ++begin;
        --result.pointPosition;
    }
    result.digits = std::string_view(begin, end - begin);
    if (result.digits.empty()) {
        // Rounded to zero: the point position is the value's own magnitude.
        std::array<char, 32> scientific;
        const auto sci = std::to_chars(scientific.data(), scientific.data() + scientific.size(),
                                       value, std::chars_format::scientific);
        const char* exponent = std::find(scientific.data(), sci.ptr, 'e') + 1;
        std::from_chars(exponent + (*exponent == '+' ? 1 : 0), sci.ptr, result.pointPosition);
        ++result.pointPosition;
    }
    return result;
}

// The decimals a value is written with: 12, or fewer where its integer digits leave less than
// 12 of the 15 significant ones; digits before the point are never rounded away, so large
// values keep their magnitude. Converting the binary value once with these decimals rounds it
// at the last digit kept (rounding a 12-decimal text again could round twice). Where the
// rounding carries into a new integer digit, every digit after it is a zero.
int DecimalsKept(double value) {
    const double magnitude = std::abs(value);
    int decimals = kFixedDecimals;
    for (double limit = kFewerDecimalsFrom; decimals > 0 && magnitude >= limit; limit *= 10) {
        --decimals;
    }
    return decimals;
}

}  // namespace

DecimalText::DecimalText(double value) {
    if (!std::isfinite(value)) {
        length = std::to_chars(text.data(), text.data() + text.size(), value).ptr - text.data();
        return;
    }
    // A whole number well inside the exact range of a double is written as its digits, which
    // is what the general conversion below gives for it, without its work.
    if (std::abs(value) < kExactWholeLimit && value == std::trunc(value)) {
        length =
            std::to_chars(text.data(), text.data() + text.size(), static_cast<int64_t>(value)).ptr -
            text.data();
        return;
    }
    FixedBuffer buffer;
    const FixedDigits fixed = ConvertFixed(value, DecimalsKept(value), buffer);
    roundedAway = fixed.digits.empty();
    const int p = fixed.pointPosition;
    if (p < -kMaxPointPosition || p > kMaxPointPosition) {
        WriteExponentForm(value);
        return;
    }
    // A value that rounds to zero (negative zero too) is written "0", never "-0".
    if (fixed.negative && !fixed.digits.empty()) {
        Append("-");
    }
    const int digitCount = static_cast<int>(fixed.digits.size());
    if (p > 0) {
        for (int i = 0; i < p; ++i) {
            Append(i < digitCount ? fixed.digits.substr(i, 1) : "0");
        }
        Append(".");
    } else {
        Append("0.");
        for (int i = p; i < 0; ++i) {
            Append("0");
        }
    }
    if (p < digitCount) {
        Append(fixed.digits.substr(std::max(p, 0)));
    }
    while (length > 1 && text[length - 1] == '0') {
        --length;
    }
    if (text[length - 1] == '.') {
        --length;
    }
}

void DecimalText::Append(std::string_view part) {
    assert(length + part.size() <= text.size());
    std::copy(part.begin(), part.end(), text.begin() + length);
    length += part.size();
}

// 16 significant digits: trailing zeros of the mantissa removed, its point kept, and a signed
// exponent of at least three digits.
void DecimalText::WriteExponentForm(double value) {
    std::array<char, 40> buffer;
    const auto converted = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::scientific, 15);
    const std::string_view written(buffer.data(), converted.ptr - buffer.data());
    const size_t e = written.find('e');
    std::string_view mantissa = written.substr(0, e);
    while (mantissa.back() == '0') {
        mantissa.remove_suffix(1);
    }
    const std::string_view exponentDigits = written.substr(e + 2);
    Append(mantissa);
    Append("e");
    Append(written.substr(e + 1, 1));
    for (size_t width = exponentDigits.size(); width < 3; ++width) {
        Append("0");
    }
    Append(exponentDigits);
}

double DecimalValueOf(float value) {
    std::array<char, 32> shortest;
    const auto written = std::to_chars(shortest.data(), shortest.data() + shortest.size(), value);
    double meant = value;
    std::from_chars(shortest.data(), written.ptr, meant);
    return meant;
}

}  // namespace platform
