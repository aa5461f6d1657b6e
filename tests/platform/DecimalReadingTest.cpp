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
// number beyond the range and a text that is not one number are refused, never cut.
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
        {" ", kMin64, kMax64, false, 0},
        {"-", kMin64, kMax64, false, 0},
        {"7 8", kMin64, kMax64, false, 0},
        {"65535", 0, 65535, true, 65535},
        {"65536", 0, 65535, false, 0},
        {"-1", 0, 65535, false, 0},
    };
    for (const auto& c : cases) {
        int64_t value = -1;
        EXPECT_EQ(ReadWholeNumberText(c.text, c.low, c.high, value), c.whole) << c.text;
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

// A text becomes a stored number only when all of it is one: blanks around it are allowed,
// anything else is refused, never read as the number it starts with.
TEST(DecimalReadingTest, NumberTextsAreWhollyANumberOrRefused) {
    const struct {
        const char* text;
        bool number;
        double value;
        bool whole;
        int64_t wholeValue;
    } cases[] = {
        {"abc", false, 0, false, 0},
        {"", false, 0, false, 0},
        {" ", false, 0, false, 0},
        {"12abc", false, 0, false, 0},
        {"1,000", false, 0, false, 0},
        {"0x10", false, 0, false, 0},
        {"1.5", true, 1.5, false, 0},
        {"-0", true, 0, true, 0},
        {"1e-5", true, 1e-5, false, 0},
        {"2E3", true, 2000, true, 2000},
        {"9.5E18", true, 9.5e18, false, 0},
        {"1E400", false, 0, false, 0},
        {"nan", false, 0, false, 0},
        {"inf", false, 0, false, 0},
        {" \t-12 ", true, -12, true, -12},
        {"1.e+036", true, 1e36, false, 0},
        {"5.", true, 5, true, 5},
        {"1.2500E2", true, 125, true, 125},
        {"1e-400", false, 0, false, 0},
        {"- 5", false, 0, false, 0},
        {"1.00e", false, 0, false, 0},
        {"9007199254740993", true, 9007199254740992.0, true, 9007199254740993},
        {"9.007199254740993E15", true, 9007199254740992.0, true, 9007199254740993},
        {"-9223372036854775808", true, -9223372036854775808.0, true, kMin64},
        {"0.000000000000000000000000000001E30", true, 1, true, 1},
    };
    for (const auto& c : cases) {
        double value = -1;
        EXPECT_EQ(ReadNumberText(c.text, value), c.number) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        int64_t whole = -1;
        EXPECT_EQ(ReadWholeNumberText(c.text, kMin64, kMax64, whole), c.whole) << c.text;
        EXPECT_EQ(whole, c.wholeValue) << c.text;
    }
    // Where atol's reading is prescribed, only its form is an integer.
    for (const char* text : {" -12 ", "5.00", "-0"}) {
        int64_t whole = -1;
        EXPECT_TRUE(ReadIntegerText(text, kMin64, kMax64, whole)) << text;
        EXPECT_EQ(whole, ReadDecimal(text)) << text;
    }
    for (const char* text : {"2E3", "1.5", "12abc", "", " ", "0x10", "4294967296"}) {
        int64_t whole = -1;
        EXPECT_FALSE(ReadIntegerText(text, INT32_MIN, INT32_MAX, whole)) << text;
        EXPECT_EQ(whole, 0) << text;
    }
    int64_t whole = -1;
    EXPECT_FALSE(ReadWholeNumberText("70000", 0, 65535, whole));
    EXPECT_TRUE(ReadWholeNumberText("65535", 0, 65535, whole));
    EXPECT_EQ(whole, 65535);
    // Whole numbers of any size a double holds, for a size compared with what exists.
    for (const char* text : {"9.5E18", "1.e+036", "2E3", "-0"}) {
        double value = -1;
        EXPECT_TRUE(ReadWholeNumberText(text, value)) << text;
        EXPECT_EQ(value, ReadDecimal(text)) << text;
    }
    for (const char* text :
         {"1.5", "1e-5", "1E400", "12abc", "", "inf", "1.0000000000000000001E18"}) {
        double value = -1;
        EXPECT_FALSE(ReadWholeNumberText(text, value)) << text;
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
