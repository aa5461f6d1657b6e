/*
 * Reads each text of two tables through the date, time, timestamp and ISO date readings and
 * compares the outcome with an expected text. Shown turns the success flag and the parts into that
 * one text, so a wrong acceptance, a wrong refusal and a wrong field all fail the same comparison.
 * The first table sends every row through three readings, which shows where they differ, and the
 * second covers the stricter ISO form alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/text/DateTimeReading.h"

namespace platform {
namespace {

// The parts come in by reference, so they are formatted after the reading passed as the first
// argument has filled them. For a refused reading they are not looked at, and whatever it left in
// them goes unchecked.
std::string Shown(bool read, const DateTimeParts& parts) {
    if (!read) {
        return "refused";
    }
    char text[64];
    // The nanoseconds are padded to nine digits so that they read as a decimal fraction: 250000000
    // shows as .250000000 and 5 as .000000005.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09u", parts.year, parts.month,
                  parts.day, parts.hour, parts.minute, parts.second, parts.nanoseconds);
    return text;
}

// Every text of one table goes through each reading: a date or a time is read as written or
// refused, never as another.
TEST(DateTimeReadingTest, DatesAndTimesAreReadAsWrittenOrRefused) {
    // A date alone gets midnight and a time alone the date 0000-00-00, while a timestamp needs the
    // date but not the time. Separators may vary between texts but not within a date or a time,
    // hence the refusal of "2024-01/05" and "10:20.30". A timestamp's fraction may run past nine
    // digits only with zeros: .1000000000 is kept as 100000000 nanoseconds, .0000000001 is
    // refused.
    const struct {
        const char* text;
        const char* date;
        const char* time;
        const char* timestamp;
    } cases[] = {
        {"2024-02-29", "2024-02-29 00:00:00.000000000", "refused", "2024-02-29 00:00:00.000000000"},
        {" 2024/1/5 ", "2024-01-05 00:00:00.000000000", "refused", "2024-01-05 00:00:00.000000000"},
        {"10:20", "refused", "0000-00-00 10:20:00.000000000", "refused"},
        {"7", "refused", "0000-00-00 07:00:00.000000000", "refused"},
        {"23.59.59", "refused", "0000-00-00 23:59:59.000000000", "refused"},
        {"23:59:59.5", "refused", "refused", "refused"},
        {"23:59:59.000", "refused", "0000-00-00 23:59:59.000000000", "refused"},
        {"2024-01-05 10:20:30.25", "refused", "refused", "2024-01-05 10:20:30.250000000"},
        {"2024-01-05-10:20:30.000000005", "refused", "refused", "2024-01-05 10:20:30.000000005"},
        {"2024-01-05T10:20", "refused", "refused", "2024-01-05 10:20:00.000000000"},
        {"2024-01-05 10.20.30.5", "refused", "refused", "2024-01-05 10:20:30.500000000"},
        {"2024-01-05 10:20:30.0000000001", "refused", "refused", "refused"},
        {"2024-01-05 10:20:30.1000000000", "refused", "refused", "2024-01-05 10:20:30.100000000"},
        {"2024-02-30", "refused", "refused", "refused"},
        {"2023-02-29", "refused", "refused", "refused"},
        {"2024-13-01", "refused", "refused", "refused"},
        {"2024-00-10", "refused", "refused", "refused"},
        {"0000-01-01", "refused", "refused", "refused"},
        {"25:00:00", "refused", "refused", "refused"},
        {"24:00:00", "refused", "refused", "refused"},
        {"23:59:60", "refused", "refused", "refused"},
        {"23:60:00", "refused", "refused", "refused"},
        {"31.12.2024", "refused", "refused", "refused"},
        {"-0:30:00", "refused", "refused", "refused"},
        {"-0-05-01", "refused", "refused", "refused"},
        {"10:-5:00", "refused", "refused", "refused"},
        {"2024-01/05", "refused", "refused", "refused"},
        {"10:20.30", "refused", "refused", "refused"},
        {"1.5", "refused", "refused", "refused"},
        {"1,000", "refused", "refused", "refused"},
        {"12abc", "refused", "refused", "refused"},
        {"x", "refused", "refused", "refused"},
        {"", "refused", "refused", "refused"},
        {" ", "refused", "refused", "refused"},
        {"2024-01-05 10:20:30 PM", "refused", "refused", "refused"},
        {"2024-01-05 10:20:30:40", "refused", "refused", "refused"},
    };
    for (const auto& c : cases) {
        DateTimeParts parts;
        EXPECT_EQ(Shown(ReadDateText(c.text, parts), parts), c.date) << c.text;
        EXPECT_EQ(Shown(ReadTimeText(c.text, false, parts), parts), c.time) << c.text;
        EXPECT_EQ(Shown(ReadTimestampText(c.text, parts), parts), c.timestamp) << c.text;
    }
    DateTimeParts parts;
    // With true the time keeps its fraction, here after a comma: ",5" becomes 500000000
    // nanoseconds. The table passes false, where "23:59:59.5" is refused and "23:59:59.000" is
    // still read.
    EXPECT_EQ(Shown(ReadTimeText("23:59:59,5", true, parts), parts),
              "0000-00-00 23:59:59.500000000");
}

// An automation date has one form: four-digit years at most, two digits for the rest.
TEST(DateTimeReadingTest, IsoDatesHaveOneForm) {
    // Blanks may surround the text and repeat between date and time. Seconds may be left out but
    // minutes may not, so "2002-06-28 13" is refused. The slash, the T and the fraction that a
    // timestamp may have are refused here.
    const struct {
        const char* text;
        const char* parts;
    } cases[] = {
        {"2002-06-28", "2002-06-28 00:00:00.000000000"},
        {" 2002-06-28  13:32 ", "2002-06-28 13:32:00.000000000"},
        {"2002-06-28 13:32:08", "2002-06-28 13:32:08.000000000"},
        {"2002-02-30", "refused"},
        {"2002/06/28", "refused"},
        {"20020-06-28", "refused"},
        {"2002-006-28", "refused"},
        {"2002-06-028", "refused"},
        {"2002-06-28 013:32", "refused"},
        {"2002-06-28 13:032", "refused"},
        {"2002-06-28 13:32:008", "refused"},
        {"2002-06-28T13:32", "refused"},
        {"2002-06-28 13", "refused"},
        {"2002-06-28 24:00", "refused"},
        {"2002-06-28 13:32:08.5", "refused"},
    };
    for (const auto& c : cases) {
        DateTimeParts parts;
        EXPECT_EQ(Shown(ReadIsoDateText(c.text, parts), parts), c.parts) << c.text;
    }
}

}  // namespace
}  // namespace platform
