#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>

#include "platform/text/DecimalReading.h"

namespace platform {
namespace {

constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

// A whole number is taken as written, in any form the engine writes numbers in; a fraction, a
// number beyond the range and a text without a number are refused, never cut.
TEST(DecimalReadingTest, WholeNumbersAreReadWholeOrRefused) {
    const struct {
        const char* text;
        int64_t low;
        int64_t high;
        bool whole;
        int64_t value;
    } cases[] = {
        {"2E3", kMin64, kMax64, true, 2000},
        {" -7 ", kMin64, kMax64, true, -7},
        {"1.000", kMin64, kMax64, true, 1},
        {"9223372036854775807", kMin64, kMax64, true, kMax64},
        {"-9223372036854775808", kMin64, kMax64, true, kMin64},
        {"9223372036854775808", kMin64, kMax64, false, 0},
        {"99999999999999999999999", kMin64, kMax64, false, 0},
        {"1E19", kMin64, kMax64, false, 0},
        {"1.e+036", kMin64, kMax64, false, 0},
        {"1E400", kMin64, kMax64, false, 0},
        {"1.5", kMin64, kMax64, false, 0},
        {"-7.9", kMin64, kMax64, false, 0},
        {"abc", kMin64, kMax64, false, 0},
        {" ", kMin64, kMax64, true, 0},
        {"-", kMin64, kMax64, false, 0},
        {"65535", 0, 65535, true, 65535},
        {"65536", 0, 65535, false, 0},
        {"-1", 0, 65535, false, 0},
    };
    for (const auto& c : cases) {
        int64_t value = -1;
        EXPECT_EQ(ReadWholeDecimal(c.text, c.low, c.high, value), c.whole) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// Where a number is read as atol reads it, a text atol would give another number for is
// refused: decimals other than zeros, an exponent, a text that is no number (an empty one is 0).
TEST(DecimalReadingTest, LeadingIntegerRefusesWhatAtolWouldChange) {
    const struct {
        const char* text;
        bool whole;
        int64_t value;
    } cases[] = {{"12abc", true, 12},      {"-5.00", true, -5}, {"2E3", false, 0},
                 {"1.5", false, 0},        {"1E400", false, 0}, {"abc", false, 0},
                 {"4294967296", false, 0}, {"", true, 0}};
    for (const auto& c : cases) {
        int64_t value = -1;
        EXPECT_EQ(ReadLeadingInteger(c.text, INT32_MIN, INT32_MAX, value), c.whole) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(DecimalReadingTest, FiniteReadingRefusesWhatADoubleCannotHold) {
    double value = 0;
    EXPECT_TRUE(ReadFiniteDecimal("1.e+036", value));
    EXPECT_EQ(value, 1e36);
    EXPECT_TRUE(ReadFiniteDecimal("-2.5x", value));
    EXPECT_EQ(value, -2.5);
    EXPECT_FALSE(ReadFiniteDecimal("1E400", value));
    EXPECT_FALSE(ReadFiniteDecimal("inf", value));
    EXPECT_FALSE(ReadFiniteDecimal("x", value));
    EXPECT_TRUE(ReadFiniteDecimal("", value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ReadDecimal("123456789012345678901"), 123456789012345678901.0);
}

}  // namespace
}  // namespace platform
