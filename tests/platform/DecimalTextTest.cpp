/*
 * Checks how a double is written as decimal text with 15 significant digits, and how a float is
 * first turned into the double nearest to its short decimal. Fixed tables cover rounding, the
 * change to exponent form and the rounded-away flag. Pseudo-random amounts are then compared with
 * text built from integers alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "platform/text/DecimalText.h"

namespace platform {
namespace {

TEST(DecimalTextTest, RoundsAtTheFifteenthSignificantDigit) {
    // Rounding can carry through the whole number, as 999.9999999999999 becomes 1000. Below 1e30
    // all digits before the point are written, so 1e29 shows the exact value of its double. From
    // 1e30 on the exponent form is used, with three exponent digits and a point even when no
    // decimals follow.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {9654.47, "9654.47"},
        {123456.78, "123456.78"},
        {61233.7, "61233.7"},
        {-23947.03, "-23947.03"},
        {1234.567890123456, "1234.56789012346"},
        {1984.6199951171875, "1984.61999511719"},  // a double's own digits
        {0.1 + 0.2, "0.3"},
        {999.9999999999999, "1000"},
        {0.1234567890126, "0.123456789013"},
        {-0.001, "-0.001"},
        {5.0, "5"},
        {-0.0, "0"},
        {999999999999999.0, "999999999999999"},
        {1000000000000000.5, "1000000000000000"},
        {1e29, "99999999999999991433150857216"},
        {-5e29, "-500000000000000009942312419328"},
        {1e30, "1.e+030"},
        {-1.25e40, "-1.25e+040"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        const DecimalText text(c.value);
        EXPECT_EQ(text.View(), c.text) << c.value;
        // Neither a true zero, -0.0 included, nor a number that merely loses digits counts as
        // rounded away.
        EXPECT_FALSE(text.RoundedAway()) << c.value;
    }
}

TEST(DecimalTextTest, TellsAValueThatRoundsToZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1e-13, "0"},
        {-1e-20, "0"},
        {1e-35, "1.e-035"},
        {-1.23456789012345e-308, "-1.23456789012345e-308"},
    };
    for (const auto& c : cases) {
        const DecimalText text(c.value);
        EXPECT_EQ(text.View(), c.text) << c.value;
        // The flag cannot be told from the text: 1e-35 still shows its digits as "1.e-035", yet it
        // is flagged just as 1e-13 is, which shows "0".
        EXPECT_TRUE(text.RoundedAway()) << c.value;
    }
}

// The text of a number of cents as a person writes the amount: "-0.05", "12.5", "3".
std::string AmountText(int64_t cents) {
    const int64_t magnitude = cents < 0 ? -cents : cents;
    // Adding 100 keeps the leading zero: 5 cents give "105", and without its first character "05".
    const std::string hundredths = std::to_string(100 + magnitude % 100).substr(1);
    std::string text = (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + hundredths;
    // The point stops the loop, so zeros of the whole part survive: 1000 cents go from "10.00" to
    // "10." and then to "10".
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

// Amounts of two decimals of every magnitude up to 15 significant digits come back as written.
TEST(DecimalTextTest, AmountsStayWhole) {
    // The fixed seed gives the same amounts on each run, so a failure can be repeated.
    std::mt19937_64 random(86);
    for (int round = 0; round < 2000; ++round) {
        // The limit runs from 10 to 10^15, so the largest amount has 15 digits, cents included. As
        // 15 is odd, each limit meets both signs within 30 rounds.
        uint64_t limit = 10;
        for (int digits = round % 15; digits > 0; --digits) {
            limit *= 10;
        }
        const int64_t cents = static_cast<int64_t>(random() % limit) * (round % 2 == 0 ? 1 : -1);
        EXPECT_EQ(DecimalText(static_cast<double>(cents) / 100).View(), AmountText(cents)) << cents;
    }
}

TEST(DecimalValueOfTest, GivesTheDecimalAFloatStandsFor) {
    // Widened directly, 1984.62f would be 1984.6199951171875 and print as 1984.61999511719.
    EXPECT_EQ(DecimalValueOf(1984.62f), 1984.62);
    EXPECT_EQ(DecimalValueOf(0.1f), 0.1);
    EXPECT_EQ(DecimalValueOf(-3.5f), -3.5);
    EXPECT_EQ(DecimalValueOf(16777217.0f), 16777216.0);
    EXPECT_EQ(DecimalValueOf(std::numeric_limits<float>::max()), 3.4028235e38);
    EXPECT_EQ(DecimalValueOf(std::numeric_limits<float>::infinity()),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(DecimalText(DecimalValueOf(1984.62f)).View(), "1984.62");
}

}  // namespace
}  // namespace platform
