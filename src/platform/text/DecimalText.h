#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace platform {

// The decimal text of a number as the system writes it, in one conversion that the engine and
// the table tool share, without allocating: at most 12 decimals, rounded at the 15th
// significant digit (never cut: 123456.78 stays 123456.78, not 123456.779999999); digits
// before the point are never rounded away; trailing zeros and a trailing point removed, "0"
// for zero and for a value that rounds to zero; the exponent form with 16 significant digits
// ("1.e+031", "-1.25e-035") where the point would lie more than 30 places from the first
// digit; "inf", "-inf" and "nan" for the values that have no digits. Read without regard to
// the locale.
class DecimalText {
public:
    // The longest text: a sign, 30 digits, a point and the zeros of "0." before 30 places.
    static constexpr size_t kRoom = 48;

    explicit DecimalText(double value);

    std::string_view View() const { return {text.data(), length}; }
    // The value is not zero but nothing of it is left at the 12th decimal: its text is "0", or
    // the exponent form where it lies below the 30th decimal place.
    bool RoundedAway() const { return roundedAway; }

private:
    void Append(std::string_view part);
    void WriteExponentForm(double value);

    std::array<char, kRoom> text{};
    size_t length = 0;
    bool roundedAway = false;
};

// The double of the shortest decimal text that reads back as the float: the value a REAL of a
// database stands for (1984.62, where the float's binary value is 1984.6199951171875).
double DecimalValueOf(float value);

}  // namespace platform
