#include <gtest/gtest.h>

#include <sqlext.h>

#include <cmath>
#include <string_view>

#include "platform/odbc/OdbcHeldText.h"

namespace platform {
namespace {

// A DATE reads a date, or a date at midnight; a TIME a time of day with its fraction; a
// TIMESTAMP a date with a time of day where given. Anything else is no value of the type.
TEST(OdbcHeldTextTest, DatesAndTimesReadOnlyAsTheirType) {
    const struct {
        int sqlType;
        std::string_view text;
        bool read;
    } cases[] = {
        {SQL_TYPE_DATE, "2024-02-03", true},
        {SQL_DATE, "2024-02-03 00:00:00.000", true},
        {SQL_TYPE_DATE, "2024-02-03 10:20:30", false},
        {SQL_TYPE_DATE, "2024-02-03 00:00:00.5", false},
        {SQL_TYPE_DATE, "0000-00-00", false},
        {SQL_TYPE_TIME, "10:20:30.5", true},
        {SQL_TIME, "2024-02-03 10:20:30", false},
        {SQL_TYPE_TIME, "24:00:00", false},
        {SQL_TYPE_TIMESTAMP, "2024-02-03", true},
        {SQL_TIMESTAMP, "2024-02-03T10:20:30.123456789", true},
        {SQL_TYPE_TIMESTAMP, "2024-02-03 10:20:30.1234567891", false},
        {SQL_TYPE_TIMESTAMP, "10:20:30", false},
        {SQL_TYPE_TIMESTAMP, "2024-02-03 10:20:30+01:00", false},
        {SQL_VARCHAR, "2024-02-03", false},
    };
    for (const auto& c : cases) {
        DateTimeParts parts;
        EXPECT_EQ(ReadOdbcDateTime(OdbcHeldKindOf(c.sqlType), c.text, parts), c.read)
            << c.sqlType << " " << c.text;
    }
    DateTimeParts parts;
    ASSERT_TRUE(ReadOdbcDateTime(OdbcHeldKind::Time, " 10:20:30.25 ", parts));
    EXPECT_EQ(parts.hour * 10000 + parts.minute * 100 + parts.second, 102030);
    EXPECT_EQ(parts.nanoseconds, 250000000u);
}

// A floating-point column reads one number, or infinity and NaN as drivers write them.
TEST(OdbcHeldTextTest, FloatingPointReadsANumberOrTheWordsOfDrivers) {
    const struct {
        std::string_view text;
        bool read;
        double value;
    } cases[] = {
        {"2.5", true, 2.5},       {" -1.0e+308 ", true, -1e308},
        {"Inf", true, INFINITY},  {"-Infinity", true, -INFINITY},
        {"+inf", true, INFINITY}, {"abc", false, 0},
        {"12abc", false, 0},      {"", false, 0},
        {"$12.50", false, 0},     {"-NaN", false, 0},
        {"infinityx", false, 0},
    };
    for (const auto& c : cases) {
        double value = 7;
        EXPECT_EQ(ReadOdbcFloating(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    double value = 0;
    ASSERT_TRUE(ReadOdbcFloating("NaN", value));
    EXPECT_TRUE(std::isnan(value));
    EXPECT_EQ(OdbcHeldKindOf(SQL_REAL), OdbcHeldKind::Floating);
    EXPECT_EQ(OdbcHeldKindOf(SQL_INTEGER), OdbcHeldKind::None);
}

}  // namespace
}  // namespace platform
