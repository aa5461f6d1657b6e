#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/odbc/OdbcTimestampFraction.h"

namespace platform {
namespace {

// The decimals a described parameter keeps, and whether a fraction of one nanosecond, of one
// microsecond and of one millisecond then fits.
TEST(OdbcFractionRoomTest, TakesTheDecimalsTheDriverDescribes) {
    const struct {
        bool described;
        int sqlType;
        uint64_t columnSize;
        int decimalDigits;
        bool asText;
        int digits;
        const char* message;
    } cases[] = {
        {true, SQL_LONGVARCHAR, 65536, 0, true, 9, ""},
        {true, SQL_WVARCHAR, 10, 0, true, 9, ""},
        {true, SQL_TYPE_TIMESTAMP, 26, -1, false, 6,
         "the data source keeps 6 decimals of a second"},
        {true, SQL_TYPE_TIMESTAMP, 26, 3, false, 3, "the data source keeps 3 decimals of a second"},
        {true, SQL_TIMESTAMP, 21, -1, false, 1, "the data source keeps 1 decimal of a second"},
        {true, SQL_TYPE_TIMESTAMP, 40, -1, false, 9, ""},
        {true, SQL_TYPE_TIMESTAMP, 19, -1, false, 0,
         "the data source keeps no fraction of a second"},
        {true, SQL_TYPE_TIMESTAMP, 0, 0, false, 0, "the data source keeps no fraction of a second"},
        {true, SQL_TYPE_TIMESTAMP, 0, -1, false, -1,
         "the data source does not tell the decimals of a second it keeps"},
        {true, SQL_TYPE_DATE, 10, 0, false, 0, "the data source keeps no fraction of a second"},
        {false, 0, 0, 0, false, -1,
         "the data source does not tell the decimals of a second it keeps"},
    };
    for (const auto& c : cases) {
        const OdbcFractionRoom room =
            OdbcFractionRoomOf(c.described, c.sqlType, c.columnSize, c.decimalDigits);
        const std::string what = std::to_string(c.sqlType) + " " + std::to_string(c.columnSize);
        EXPECT_EQ(room.asText, c.asText) << what;
        EXPECT_EQ(room.digits, c.digits) << what;
        EXPECT_TRUE(FractionFits(room, 0)) << what;
        EXPECT_EQ(FractionFits(room, 1), room.digits >= 9) << what;
        EXPECT_EQ(FractionFits(room, 1000), room.digits >= 6) << what;
        EXPECT_EQ(FractionFits(room, 999000000), room.digits >= 3) << what;
        if (room.digits < 9) {
            EXPECT_EQ(FractionRefusal(room), c.message) << what;
        }
    }
    // More than a second is no fraction that any room keeps.
    EXPECT_FALSE(FractionFits({true, 9}, 1000000000));
}

TEST(OdbcTimestampTextTest, WritesTheFractionInGroupsOfThreeDigits) {
    const struct {
        uint32_t nanoseconds;
        const char* text;
    } cases[] = {
        {0, "2000-02-29 23:59:59"},
        {500000000, "2000-02-29 23:59:59.500"},
        {1000000, "2000-02-29 23:59:59.001"},
        {1000, "2000-02-29 23:59:59.000001"},
        {123456700, "2000-02-29 23:59:59.123456700"},
        {1, "2000-02-29 23:59:59.000000001"},
        {999999999, "2000-02-29 23:59:59.999999999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OdbcTimestampText(2000, 2, 29, 23, 59, 59, c.nanoseconds), c.text);
    }
}

}  // namespace
}  // namespace platform
