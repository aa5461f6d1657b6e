#include "datastores/FormatDoubleText.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
    double value;
    int decimals;
    bool keepPoint;
    const char* expected;
};

TEST(FormatDoubleTextTest, WritesNumbersAsTheEngineDoes) {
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
    FormatDoubleText(123.456, out, 6, -1, false);
    EXPECT_STREQ(out.GetText(), "123");
    FormatDoubleText(123.456, out, 2, -1, false);
    EXPECT_STREQ(out.GetText(), "");
    FormatDoubleText(123.456, out, 0, -1, true);
    EXPECT_STREQ(out.GetText(), "");
}

}  // namespace
