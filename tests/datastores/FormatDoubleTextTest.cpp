/*
 * Pins down the text FormatDoubleText writes for a double, by exact string comparison. Fixed
 * tables cover free and given decimals, exponents and rounding; generated amounts then go from
 * text to double and back, and a running sum does so at every step. The last tests cover the
 * leading zero and short output sizes. Tests share no state, but within one the same output text
 * is reused, so each call must replace what the previous one left.
 */
#include "datastores/FormatDoubleText.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

struct NumberCase {
    // With decimals at -1 the value decides how many are written; 0 or more asks for that count.
    // keepPoint matters when no decimals follow: 5 gives "5." or "5".
    double value;
    int decimals;
    bool keepPoint;
    const char* expected;
};

TEST(FormatDoubleTextTest, WritesNumbersAsTheEngineDoes) {
    // Given decimals are cut, not rounded: 1.239 with 2 gives "1.23". The exponent form has its
    // point even when keepPoint is false.
    const NumberCase cases[] = {
        {2.5, -1, true, "2.5"},
        {2.5, -1, false, "2.5"},
        {5, -1, true, "5."},
        {5, -1, false, "5"},
        {0, -1, true, "0."},
        {0, -1, false, "0"},
        {0.000123, -1, false, "0.000123"},
        {0.1, -1, false, "0.1"},
        {-0.001, -1, false, "-0.001"},
        {1.0 / 3, -1, false, "0.333333333333"},
        {0.1 + 0.2, -1, false, "0.3"},
        {1e-13, -1, false, "0"},
        {1e35, -1, false, "1.e+035"},
        {-1e35, -1, true, "-1.e+035"},
        {2.5, 2, false, "2.50"},
        {1.239, 2, false, "1.23"},
        {7, 0, false, "7"},
        {7, 0, true, "7."},
        {7, 3, false, "7.000"},
        {1.5, 40, false, "1.500000000000000000000000000000"},
    };
    for (const NumberCase& c : cases) {
        TextString out;
        FormatDoubleText(c.value, out, 1024, c.decimals, c.keepPoint);
        EXPECT_STREQ(out.GetText(), c.expected)
            << c.value << " decimals " << c.decimals << " keep point " << c.keepPoint;
    }
}

// Digits past the fifteenth significant one are the binary representation's noise: they are
// rounded away, never cut, so that the decimal number meant comes back.
TEST(FormatDoubleTextTest, RoundsAtTheFifteenthSignificantDigit) {
    // Twelve decimals are the most written here, so 1e-13 becomes "0". Digits before the point
    // reduce that: 1234.567890123456 has four, leaving eleven decimals. A carry may lengthen the
    // whole part, as 999.9999999999999 becoming "1000" shows.
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {123456.78, "123456.78"},
        {9654.47, "9654.47"},
        {1000000 + 0.99, "1000000.99"},
        {-123456.78, "-123456.78"},
        {99999999.99, "99999999.99"},
        {1234.567890123456, "1234.56789012346"},
        {999.9999999999999, "1000"},
        {-99999.99999999999, "-100000"},
        {123456789012345.67, "123456789012346"},
        {1000000000000000.75, "1000000000000001"},
        {1.0 / 3, "0.333333333333"},
        {2.0 / 3, "0.666666666667"},
        {0.1 + 0.2, "0.3"},
        {1e-13, "0"},
        {7.5, "7.5"},
    };
    for (const auto& c : cases) {
        TextString out;
        FormatDoubleText(c.value, out, 50, -1, false);
        EXPECT_STREQ(out.GetText(), c.expected) << c.value;
    }
}

// Amounts with two decimals, as a script adds them up, are written with the digits they were
// read from, and a sum carried through its text from step to step does not drift.
TEST(FormatDoubleTextTest, AmountsComeBackAsTheyWereWritten) {
    std::mt19937_64 random(86);
    // 5 to 8 digits before the point.
    std::uniform_int_distribution<int64_t> cents(1'000'000, 9'999'999'999);
    TextString out;
    for (int i = 0; i < 10'000; ++i) {
        const int64_t amount = cents(random) * (i % 2 == 0 ? 1 : -1);
        char written[32];
        // The quotient carries the sign, so the remainder must lose its own: -1234567 gives
        // "-12345" and "67".
        std::snprintf(written, sizeof written, "%" PRId64 ".%02" PRId64, amount / 100,
                      std::abs(amount % 100));
        std::string expected(written);
        // The point stops the erasing, so "10000.00" becomes "10000." and keeps its whole zeros.
        expected.erase(expected.find_last_not_of('0') + 1);
        if (expected.back() == '.') {
            expected.pop_back();
        }
        FormatDoubleText(std::strtod(written, nullptr), out, 50, -1, false);
        ASSERT_STREQ(out.GetText(), expected.c_str());
    }
    TextString sum("0");
    for (int i = 0; i < 10'000; ++i) {
        // The old sum is parsed before the call overwrites it.
        FormatDoubleText(std::strtod(sum.GetText(), nullptr) + 19.99, sum, 50, -1, false);
    }
    EXPECT_STREQ(sum.GetText(), "199900");
}

TEST(FormatDoubleTextTest, DropsTheLeadingZeroOnlyWhenAsked) {
    TextString out;
    FormatDoubleText(0.5, out, 50, -1, false, false);
    EXPECT_STREQ(out.GetText(), ".5");
    FormatDoubleText(-0.5, out, 50, -1, false, false);
    EXPECT_STREQ(out.GetText(), "-.5");
    FormatDoubleText(0.5, out, 50, -1, false);
    EXPECT_STREQ(out.GetText(), "0.5");
}

// The output holds at most size - 2 characters; the point is decided on what is kept.
TEST(FormatDoubleTextTest, CutsToTheOutputSize) {
    TextString out;
    FormatDoubleText(123.456, out, 5, -1, false);
    EXPECT_STREQ(out.GetText(), "123");
    FormatDoubleText(123.456, out, 5, -1, true);
    EXPECT_STREQ(out.GetText(), "123.");
    // Four characters fit, "123.", and the bare point is then dropped.
    FormatDoubleText(123.456, out, 6, -1, false);
    EXPECT_STREQ(out.GetText(), "123");
    FormatDoubleText(123.456, out, 2, -1, false);
    EXPECT_STREQ(out.GetText(), "");
    FormatDoubleText(123.456, out, 0, -1, true);
    EXPECT_STREQ(out.GetText(), "");
}

}  // namespace
