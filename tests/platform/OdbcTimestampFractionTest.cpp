/*
 * Checks how the description of a statement parameter becomes a count of second decimals, and how
 * that count decides whether a time stamp fits. OdbcFractionRoomOf builds the room from the
 * driver's answers. FractionFits then judges a number of nanoseconds against it, FractionRefusal
 * words the reason, and TimestampRefusal also weighs the time of day, an empty string meaning that
 * there is nothing to refuse. OdbcTimestampText takes no room and is tested by itself.
 */
#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/odbc/OdbcTimestampFraction.h"

namespace platform {
namespace {

// The decimals a described parameter keeps, and whether a fraction of one nanosecond, of one
// microsecond and of one millisecond then fits.
TEST(OdbcFractionRoomTest, TakesTheDecimalsTheDriverDescribes) {
    // Without decimals from the driver (-1), the column size decides: "2000-02-29 23:59:59" takes
    // 19 characters and the point one more, so size 26 leaves 6 decimals, 21 leaves 1 and 19 none.
    // Size 40 would leave 20 and is held at 9, the digits of a nanosecond. Decimals that are given
    // win over the size, as in the row with size 26 and 3 decimals. Digits of -1 mean unknown,
    // which is not the same as 0.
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
        // A fraction of zero loses nothing, so it fits even a room whose digits are unknown (-1).
        EXPECT_TRUE(FractionFits(room, 0)) << what;
        // One nanosecond is .000000001 and needs the ninth decimal; an unknown room fails this
        // comparison too, and so refuses.
        EXPECT_EQ(FractionFits(room, 1), room.digits >= 9) << what;
        EXPECT_EQ(FractionFits(room, 1000), room.digits >= 6) << what;
        // 999000000 nanoseconds is .999, so three decimals hold it although the number itself is
        // large.
        EXPECT_EQ(FractionFits(room, 999000000), room.digits >= 3) << what;
        // Nine decimals hold every nanosecond, so such a room has no refusal to compare and its
        // message in the table stays empty.
        if (room.digits < 9) {
            EXPECT_EQ(FractionRefusal(room), c.message) << what;
        }
    }
    // More than a second is no fraction that any room keeps.
    EXPECT_FALSE(FractionFits({true, 9}, 1000000000));
}

// A DATE keeps no time of day, a TIME no date (which every time stamp carries), and neither a
// fraction; a time stamp or text parameter keeps both.
TEST(OdbcFractionRoomTest, ADateOrTimeRefusesWhatItCannotHold) {
    // A driver of the second version of the interface describes with the older codes.
    for (const auto& [dateType, timeType] :
         {std::pair{SQL_TYPE_DATE, SQL_TYPE_TIME}, std::pair{SQL_DATE, SQL_TIME}}) {
        EXPECT_EQ(TimestampRefusal(OdbcFractionRoomOf(true, dateType, 10, 0), 1, 0, 0, 0),
                  "the data source keeps no time of day");
        EXPECT_EQ(TimestampRefusal(OdbcFractionRoomOf(true, timeType, 8, 0), 1, 0, 0, 0),
                  "the data source keeps no date");
    }
    // One room of each kind, named here because the table below refers to them instead of holding
    // copies.
    const OdbcFractionRoom date = OdbcFractionRoomOf(true, SQL_TYPE_DATE, 10, 0);
    const OdbcFractionRoom time = OdbcFractionRoomOf(true, SQL_TIME, 8, 0);
    const OdbcFractionRoom stamp = OdbcFractionRoomOf(true, SQL_TYPE_TIMESTAMP, 26, 6);
    const OdbcFractionRoom text = OdbcFractionRoomOf(true, SQL_VARCHAR, 255, 0);
    const OdbcFractionRoom unknown = OdbcFractionRoomOf(false, 0, 0, 0);
    const struct {
        const OdbcFractionRoom& room;
        int hour;
        int minute;
        int second;
        uint32_t nanoseconds;
        const char* refusal;
    } cases[] = {
        {date, 0, 0, 0, 0, ""},
        {date, 10, 0, 0, 0, "the data source keeps no time of day"},
        {date, 0, 1, 0, 0, "the data source keeps no time of day"},
        {date, 0, 0, 1, 0, "the data source keeps no time of day"},
        {date, 0, 0, 0, 500000000, "the data source keeps no time of day"},
        {time, 0, 0, 0, 0, "the data source keeps no date"},
        {time, 10, 20, 30, 0, "the data source keeps no date"},
        {stamp, 10, 20, 30, 1000, ""},
        {stamp, 10, 20, 30, 100, "the data source keeps 6 decimals of a second"},
        {text, 23, 59, 59, 1, ""},
        {unknown, 23, 59, 59, 0, ""},
        {unknown, 0, 0, 0, 1000, "the data source does not tell the decimals of a second it keeps"},
    };
    // For a DATE the fraction counts as time of day: half a second after midnight gets that
    // message, not the one about fractions. A TIME refuses even midnight, because the date would
    // be lost. With 6 decimals, 1000 nanoseconds (.000001) fit and 100 (.0000001) do not. An
    // unknown room is refused only once there is a fraction.
    for (const auto& c : cases) {
        EXPECT_EQ(TimestampRefusal(c.room, c.hour, c.minute, c.second, c.nanoseconds), c.refusal)
            << c.hour << ":" << c.minute << ":" << c.second << "." << c.nanoseconds;
    }
}

// A fraction of zero is left out together with its point. Otherwise groups of three zeros at the
// end are dropped, but not single zeros: 1000000 gives .001, while 123456700 keeps all nine digits
// because its last group is 700.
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
