/*
 * Checks that a time in seconds since 1970 is shown as zero-padded calendar fields of the process
 * time zone. UtcSeconds builds the input independently of any zone, and a TimeZone guard pins the
 * zone so that the expected text is the same on every machine. The guard must exist before the
 * stamp does and outlive its formatting.
 */
#include "foundation/TimeStamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Sets the process time zone for one test and restores the former one afterwards.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = getenv("TZ")) {
            // Copied, because the setenv below may invalidate the text getenv points to.
            saved = old;
            hadZone = true;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (hadZone) {
            setenv("TZ", saved.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::string saved;
    // Kept apart from the text, since an unset TZ and an empty one can select different zones.
    bool hadZone = false;
};

int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
    struct tm t = {};
    // struct tm counts years from 1900 and months from 0, so May 2003 is 103 and 4.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t));
}

TEST(TimeStampTest, FormatsDateAndTimeInBothOrders) {
    TimeZone utc("UTC");
    TimeStamp stamp(UtcSeconds(2003, 5, 9, 7, 4, 5));
    EXPECT_STREQ("2003-05-09 07:04:05", stamp.Format('-', ':', true));
    EXPECT_STREQ("09.05.2003 07:04:05", stamp.Format('.', ':', false));
}

TEST(TimeStampTest, FieldsAreZeroPadded) {
    TimeZone utc("UTC");
    TimeStamp stamp(UtcSeconds(2003, 5, 9, 7, 4, 5));
    EXPECT_STREQ("2003", stamp.Year());
    EXPECT_STREQ("05", stamp.Month());
    EXPECT_STREQ("09", stamp.Day());
    EXPECT_STREQ("07", stamp.Hour());
    EXPECT_STREQ("04", stamp.Minute());
    EXPECT_STREQ("05", stamp.Second());
}

TEST(TimeStampTest, UsesTheProcessTimeZone) {
    // In a TZ value a negative offset lies east of UTC, so 22:30 becomes 01:30 and carries into
    // the next day, month and year.
    TimeZone zone("XST-3");
    TimeStamp stamp(UtcSeconds(2003, 12, 31, 22, 30, 0));
    EXPECT_STREQ("2004-01-01 01:30:00", stamp.Format('-', ':', true));
}

TEST(TimeStampTest, HandlesTimesAfter2038) {
    TimeZone utc("UTC");
    TimeStamp stamp(UtcSeconds(2040, 2, 29, 23, 59, 59));
    EXPECT_STREQ("2040-02-29 23:59:59", stamp.Format('-', ':', true));
}

TEST(TimeStampTest, DefaultIsTheCurrentTime) {
    const int64_t before = static_cast<int64_t>(time(nullptr));
    TimeStamp stamp;
    const int64_t after = static_cast<int64_t>(time(nullptr));
    EXPECT_GE(stamp.GetTime(), before);
    EXPECT_LE(stamp.GetTime(), after);
}

}  // namespace
