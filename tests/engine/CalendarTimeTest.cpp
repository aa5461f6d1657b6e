/*
 * Checks how CalendarTime breaks seconds since 1970 into date fields, week numbers and formatted
 * text, and how it converts fields and texts back. Expected values come from UtcValue, while a
 * FixedTimeZone object fixes the local zone for the calendar calls that follow it in a test. A
 * calendar keeps its week start and month names between calls, so the order of calls within a test
 * matters.
 */
#include "engine/CalendarTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "engine/FixedTimeZone.h"

namespace {

constexpr int64_t kDay = 86400;

// timegm reads the fields as UTC whatever the local zone is, so expected values do not depend on
// the zone under test.
int64_t UtcValue(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    struct tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return timegm(&fields);
}

std::string Formatted(CalendarTime& calendar, int64_t value, const char* format) {
    TextString out;
    calendar.FormatTimeValue(value, format, out);
    return out.GetText();
}

TEST(CalendarTime, StartsAtTheEpochAsSetTimeValueBreaksItDown) {
    const FixedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    CalendarTime fresh;
    CalendarTime set;
    set.SetTimeValue(0);
    const auto fieldsOf = [](CalendarTime& calendar) {
        return std::vector<int64_t>{
            calendar.GetYear(),      calendar.GetMonth(),         calendar.GetDay(),
            calendar.GetHour(),      calendar.GetMinute(),        calendar.GetSecond(),
            calendar.GetDayOfYear(), calendar.GetWeekdayNumber(), calendar.GetTimeValue()};
    };
    EXPECT_EQ(fieldsOf(fresh), fieldsOf(set));
}

TEST(CalendarTime, WeeksFollowTheFourthDayRuleInEveryYear) {
    const FixedTimeZone zone("UTC");
    CalendarTime calendar;
    for (int64_t value = UtcValue(1971, 1, 1, 12); value < UtcValue(2100, 1, 1); value += kDay) {
        calendar.SetTimeValue(value);
        const auto time = static_cast<time_t>(value);
        struct tm fields {};
        gmtime_r(&time, &fields);
        char expected[16];
        std::strftime(expected, sizeof expected, "%V/%G", &fields);
        int32_t weekYear = 0;
        const int32_t week = calendar.GetWeekNumber(weekYear);
        // strftime pads the week to two digits: for "01/2010", stoi stops at the slash and gives
        // 1, and expected + 2 points at "/2010", which makes "1/2010".
        ASSERT_EQ(std::to_string(week) + "/" + std::to_string(weekYear),
                  std::to_string(std::stoi(expected)) + (expected + 2))
            << fields.tm_year + 1900 << "-" << fields.tm_mon + 1 << "-" << fields.tm_mday;
    }
}

// 1 January 2010 is a Friday, so only three days of its week fall in 2010 and the week counts as
// the last of 2009. VVVV gives the week's year, not the date's.
TEST(CalendarTime, WeeksAcrossYearEnds) {
    const FixedTimeZone zone("UTC");
    CalendarTime calendar;
    const struct {
        int year, month, day;
        const char* week;
    } cases[] = {
        {2010, 1, 1, "53/2009"},   {2010, 1, 4, "01/2010"},   {2012, 12, 31, "01/2013"},
        {2015, 12, 28, "53/2015"}, {2020, 12, 28, "53/2020"}, {1992, 12, 28, "53/1992"},
        {1992, 12, 31, "53/1992"}, {2048, 12, 31, "53/2048"}, {2076, 12, 28, "53/2076"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Formatted(calendar, UtcValue(c.year, c.month, c.day, 12), "WW/VVVV"), c.week)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(CalendarTime, WeekStartMovesTheWeekBoundary) {
    const FixedTimeZone zone("UTC");
    CalendarTime calendar;
    // Sunday 3 January 2010: the last day of week 53 when weeks begin on Monday, the first day
    // of week 1 when they begin on Sunday.
    const int64_t sunday = UtcValue(2010, 1, 3, 12);
    EXPECT_EQ(Formatted(calendar, sunday, "W VV"), "53 2009");
    // Beginning on Sunday, the week of 3 to 9 January has all seven days in 2010, so it is week 1.
    calendar.SetWeekStart(7);
    EXPECT_EQ(Formatted(calendar, sunday, "W VV"), "1 2010");
    calendar.SetWeekStart(9);
    EXPECT_EQ(calendar.GetWeekStart(), 7);
    calendar.SetWeekStart(0);
    EXPECT_EQ(calendar.GetWeekStart(), 1);
}

// Tokens are case-sensitive: MM is the month, mm the minute. A single Y gives the year's last
// digit, and JD the day of the year, here 31 + 1 = 32.
TEST(CalendarTime, FormatTokens) {
    const FixedTimeZone zone("UTC");
    CalendarTime calendar;
    const int64_t value = UtcValue(2005, 2, 1, 14, 3, 9);
    const struct {
        const char* format;
        const char* result;
    } cases[] = {
        {"YYYY-MM-DD hh:mm:ss", "2005-02-01 14:03:09"},
        {"D.M.Y", "1.2.5"},
        {"JD", "32"},
        {"DDD", "032"},
        {"YY h:m:s", "05 14:3:9"},
        {"MON DAY", "FEB TUE"},
        {"MONDAY", "FEBTUE"},
        {"<x>", "<x>"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Formatted(calendar, value, c.format), c.result) << c.format;
    }
}

TEST(CalendarTime, DurationsBreakDownAsUtcAndDatesAsLocalTime) {
    const FixedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    CalendarTime calendar;
    // The zone is an hour ahead of UTC, so local time would turn this one-hour duration into
    // 02:00:00.
    EXPECT_EQ(Formatted(calendar, 3600, "hh:mm:ss"), "01:00:00");
    // -1 is the second before 1970, broken down as UTC as every small value is.
    EXPECT_EQ(Formatted(calendar, -1, "YYYY-MM-DD hh:mm:ss"), "1969-12-31 23:59:59");
    EXPECT_EQ(Formatted(calendar, UtcValue(2024, 7, 1, 10), "hh"), "12");
    EXPECT_EQ(Formatted(calendar, UtcValue(2024, 1, 1, 10), "hh"), "11");
}

TEST(CalendarTime, FormattedTextIsBounded) {
    CalendarTime calendar;
    const std::string format(10000, 'x');
    EXPECT_EQ(Formatted(calendar, 0, format.c_str()).size(),
              static_cast<size_t>(CalendarTime::kMaxFormattedLength));
    // The single name of 2000 letters becomes the first month's. Three of them with two spaces
    // would need 6002 characters; the result stops at 2000 + 1 + 2000 = 4001.
    const std::string names(2000, 'N');
    calendar.SetMonthNames(names.c_str());
    EXPECT_EQ(Formatted(calendar, 0, "MON MON MON").size(), 2 * names.size() + 1);
}

TEST(CalendarTime, ConversionSettlesDaylightSavingAndNormalises) {
    const FixedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    CalendarTime calendar;
    calendar.SetTimeValue(UtcValue(2024, 1, 15, 11));  // winter, 12:00 local
    // Changing the month keeps the local hour at 12:00, which in summer time is 10:00 UTC instead
    // of 11:00.
    calendar.SetMonth(7);
    EXPECT_EQ(calendar.GetTimeValue(), UtcValue(2024, 7, 15, 10));
    // July has 31 days, so day 32 carries over to 1 August, and the month field then reads 8.
    calendar.SetDay(32);
    EXPECT_EQ(calendar.GetTimeValue(), UtcValue(2024, 8, 1, 10));
    EXPECT_EQ(calendar.GetMonth(), 8);
}

// The result is one second past midnight on the week's first day, and 0 marks a week the year does
// not have: 2010 has 52 weeks, 2009 and 1992 have 53.
TEST(CalendarTime, FirstDayOfWeek) {
    const FixedTimeZone zone("UTC");
    CalendarTime calendar;
    EXPECT_EQ(calendar.GetFirstDayOfWeek(2010, 1), UtcValue(2010, 1, 4, 0, 0, 1));
    EXPECT_EQ(calendar.GetFirstDayOfWeek(2009, 53), UtcValue(2009, 12, 28, 0, 0, 1));
    EXPECT_EQ(calendar.GetFirstDayOfWeek(1992, 53), UtcValue(1992, 12, 28, 0, 0, 1));
    EXPECT_EQ(calendar.GetFirstDayOfWeek(2010, 53), 0);
    EXPECT_EQ(calendar.GetFirstDayOfWeek(2010, 60), 0);
    EXPECT_EQ(calendar.GetFirstDayOfWeek(2010, -2147483647 - 1), 0);
    EXPECT_EQ(calendar.GetFirstDayOfWeek(2040, 23), UtcValue(2040, 6, 4, 0, 0, 1));
}

TEST(CalendarTime, DateAndTimeTexts) {
    const FixedTimeZone zone("UTC");
    // Digits without separators are split by their count: four or six as a time, eight as a date.
    // Five give zeros, and a number too large for 32 bits becomes 2147483647.
    const struct {
        const char* text;
        int32_t first, second, third;
    } splits[] = {
        {"1230", 12, 30, 0},
        {"123045", 12, 30, 45},
        {"20050201", 2005, 2, 1},
        {" 12:30 ", 12, 30, 0},
        {"2005-02-01", 2005, 2, 1},
        {"12345", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {"99999999999999999999:1", 2147483647, 1, 0},
    };
    for (const auto& c : splits) {
        const std::array<int32_t, 3> numbers = CalendarTime::SplitDateOrTime(c.text);
        EXPECT_EQ(numbers, (std::array<int32_t, 3>{c.first, c.second, c.third})) << c.text;
    }
    EXPECT_EQ(CalendarTime::ParseHhmmss("1230"), CalendarTime::ParseHhmmss("12:30"));
    EXPECT_EQ(CalendarTime::ParseHhmmss("123045"), 45045);
    CalendarTime calendar;
    EXPECT_EQ(calendar.ParseYymmdd("050201"), UtcValue(2005, 2, 1));
    EXPECT_EQ(calendar.ParseYymmdd("20050201"), UtcValue(2005, 2, 1));
    // A two-digit year changes century at 50: 49 is read as 2049 and 50 as 1950.
    EXPECT_EQ(calendar.ParseYymmdd("49-12-31"), UtcValue(2049, 12, 31));
    EXPECT_EQ(calendar.ParseYymmdd("50-01-01"), UtcValue(1950, 1, 1));
}

TEST(CalendarTime, MonthNames) {
    CalendarTime calendar;
    int32_t length = 0;
    // Names are compared with the start of the text without regard to case, and length receives
    // the matched letters: JAN covers 3 of January's 7.
    EXPECT_EQ(calendar.MatchMonthName("January", length), 1);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(calendar.MatchMonthName("dec 1", length), 12);
    EXPECT_EQ(calendar.MatchMonthName("Mai", length), 0);
    calendar.SetMonthNames("Januar Februar \"Maerz x\"");
    EXPECT_EQ(calendar.MatchMonthName("maerz x", length), 3);
    EXPECT_EQ(length, 7);
    // A name must match in full, so JAN no longer matches once the first month is Januar.
    EXPECT_EQ(calendar.MatchMonthName("JAN", length), 0);
    TextString name;
    // Only three names were given, so the fourth month has none; the day names are unaffected.
    calendar.GetMonthName(4, name);
    EXPECT_TRUE(name.IsEmpty());
    calendar.GetDayName(7, name);
    EXPECT_STREQ(name.GetText(), "SUN");
}

}  // namespace
