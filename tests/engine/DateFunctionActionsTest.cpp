/*
 * Checks the script language's date and duration functions by running expressions in the
 * interpreter and comparing the text they give. Tests whose results depend on local time hold a
 * FixedTimeZone for their whole scope, so the expected values don't vary with the machine. Most
 * cases are pairs of expression and expected text; those that need the current time or several
 * statements drive a script object directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/FixedTimeZone.h"
#include "engine/InterpreterCoreScript.h"

namespace {

// A POSIX zone rule: one hour ahead of UTC, two in summer, which runs from the last Sunday of
// March to the last Sunday of October.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// Whether the numbers form a date or a duration depends on their values and count. TIME(1970, 1,
// 1) is a duration, 1970 * 3600 + 1 * 60 + 1 = 7092061, and parts may exceed their usual range:
// TIME(1, TIME(0, 30), 5) is 3600 + 1800 * 60 + 5 = 111605. A seventh number changes nothing, and
// a month name that isn't known gives 0, hence the year 1970.
TEST(DateFunctionActions, TimeFromNumbersMakesDatesOrDurations) {
    const FixedTimeZone zone("UTC");
    ExpectResults({
        {"TIME(1, 30, 0)", "5400"},
        {"TIME(1, 30)", "5400"},
        {"TIME(1970, 1, 1)", "7092061"},
        {"TIME(2040, 6, 1, 12, 0, 0)", "2222164800"},
        {"TIME(2005, 2, 1, 14, 3, 9)", "1107266589"},
        {"TIME(1899, 2, 1, 14)", "0"},
        {"TIME(2024, 5, 17, 10, 20, 30, 99)", "1715941230"},
        {"TIME(\"17.05.24\" FORMAT \"DD.MM.YY\")", "1715904000"},
        {"TIME(\"17.05.51\" FORMAT \"DD.MM.YY\")", "-587865600"},
        {"TIME(\"2024-05-17 10:20:30\")", "1715941230"},
        {"TIME(\"2024/05/17T10.20.30\")", "1715941230"},
        {"TIME(\"17-May-2024\" FORMAT \"DD-MON-YYYY\")", "1715904000"},
        {"YEAR(TIME(\"17-Mai-2024\" FORMAT \"DD-MON-YYYY\"))", "1970"},
        {"TIME(\"2024 138\" FORMAT \"YYYY JD\")", "1715904000"},
        {"TIME(1, TIME(0, 30), 5)", "111605"},
    });
}

TEST(DateFunctionActions, TimeOfADateKeepsTheClockTimeOfDay) {
    const FixedTimeZone zone("UTC");
    InterpreterCoreScript script;
    // Day 61 of the leap year 2024 is 31 + 29 + 1, the first of March, so T and D name the same
    // day.
    ASSERT_EQ(script.Run("N = NOW; T = TIME(2024, 3, 1); D = TIME(2024, 61);"), 0)
        << script.message.GetText();
    const long long now = std::atoll(script.Variable("N").GetText().GetText());
    const long long date = std::atoll(script.Variable("T").GetText().GetText());
    const long long first = 1709251200;  // 2024-03-01 00:00:00
    EXPECT_GE(date, first);
    EXPECT_LT(date, first + 86400);
    // The remainder is the clock time only because the zone is UTC. T is computed after N, so the
    // clock may have moved on by a second.
    EXPECT_LE((date - now % 86400) - first, 1);
    const long long byDayOfYear = std::atoll(script.Variable("D").GetText().GetText());
    EXPECT_GE(byDayOfYear - date, 0);
    EXPECT_LE(byDayOfYear - date, 1);
}

// Small values such as -1 and 3600 are shown without a zone shift, while 1107266589, 14:03:09 in
// UTC, is shown as 15:03:09. The week's year can differ from the calendar year: 1356955200 falls
// on 2012-12-31 but in week 1 of 2013.
TEST(DateFunctionActions, PartsOfATimeValue) {
    const FixedTimeZone zone(kCentralEurope);
    ExpectResults({
        {"YEAR(0) & MONTH(0) & DAY(0)", "19700101"},
        // -1 is the second before 1970, not a failed conversion taken as 0.
        {"TIMEFORMAT(-1)", "1969-12-31 23:59:59"},
        {"YEAR(-1) & MONTH(-1) & DAY(-1) & HOUR(-1) & SECOND(-1)", "196912312359"},
        {"YEAR(2222164800) & MONTH(2222164800) & DAY(2222164800)", "20400601"},
        {"HOUR(2222164800) & MINUTE(2222164800) & SECOND(2222164805)", "140005"},
        {"JULDAY(1107266589)", "032"},
        {"WEEKDAY(1107266589)", "2"},
        {"WEEK(725544000) & \"/\" & WEEKYEAR(725544000)", "53/1992"},
        {"WEEK(1356955200) & \"/\" & WEEKYEAR(1356955200)", "1/2013"},
        {"TIMEFORMAT(3600, \"hh:mm:ss\")", "01:00:00"},
        {"TIMEFORMAT(1107266589)", "2005-02-01 15:03:09"},
        {"TIMEFORMAT(TIME(2040, 6, 1, 12, 0, 0), \"YYYY-MM-DD hh:mm\")", "2040-06-01 12:00"},
        {"LENGTH(TIMESTAMP)", "19"},
        {"WEEKFIRST(2010, 1) = TIME(2010, 1, 4, 0, 0, 1)", "TRUE"},
        {"WEEKFIRST(2010, 60)", "FALSE"},
    });
}

// Fractions are cut off, so HOURS(1.9) is one hour, and a product too large for 64 bits stops at
// the highest value instead of wrapping.
TEST(DateFunctionActions, Durations) {
    ExpectResults({
        {"DAYS(2)", "172800"},
        {"DAYS(30000)", "2592000000"},
        {"HOURS(1.9)", "3600"},
        {"MINUTES(-2)", "-120"},
        {"SECONDS(\"2 222 164 800\")", "2222164800"},
        {"DAYS(\"999999999999999999\")", "9223372036854775807"},
        {"HHMMSS(\"0130\") = HHMMSS(\"01:30\")", "TRUE"},
        {"HHMMSS(\"013005\")", "5405"},
        {"HHMMSS(\"none\")", "0"},
    });
}

// Two-digit years turn over between 49 and 50: 49 is 2049 and 50 is 1950.
TEST(DateFunctionActions, YymmddReadsTwoAndFourDigitYears) {
    const FixedTimeZone zone(kCentralEurope);
    ExpectResults({
        {"YYMMDD(\"050201\") = YYMMDD(\"20050201\")", "TRUE"},
        {"TIMEFORMAT(YYMMDD(\"490701\"), \"YYYY-MM-DD hh:mm\")", "2049-07-01 00:00"},
        {"YEAR(YYMMDD(\"500701\"))", "1950"},
    });
}

TEST(DateFunctionActions, NamesAndWeekStartStatements) {
    const FixedTimeZone zone("UTC");
    InterpreterCoreScript script;
    EXPECT_EQ(script.Evaluate("R = MONNAMES & \"|\" & DAYNAMES & \"|\" & WEEKSTART;", "R"),
              "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC|MON TUE WED THU FRI SAT SUN|1");
    // Values outside 1 to 7 are moved to the nearest end: 9 becomes 7 and 0 becomes 1.
    EXPECT_EQ(script.Evaluate("WEEKSTART 9; R = WEEKSTART; WEEKSTART 0; R = R & WEEKSTART;", "R"),
              "71");
    // A list may be shorter than the year or week; April has no fourth name here and formats as
    // empty text.
    EXPECT_EQ(script.Evaluate("MONNAMES \"Jan Feb Mrz\"; DAYNAMES \"Mo Di\";"
                              "R = TIMEFORMAT(TIME(2024, 3, 5), \"MON DAY\") & \"|\""
                              " & TIMEFORMAT(TIME(2024, 4, 1), \"<MON>\") & \"|\" & MONNAMES;",
                              "R"),
              "Mrz Di|<>|Jan Feb Mrz");
    // Parsing uses the replaced names too: Mrz is found, but Apr is not, so its TIME is 0 and the
    // month reads 01.
    EXPECT_EQ(script.Evaluate("MONNAMES \"Jan Feb Mrz\"; R = YEAR(TIME(\"1-Mrz-2024\" FORMAT "
                              "\"D-MON-YYYY\")) & MONTH(TIME(\"1-Apr-2024\" FORMAT "
                              "\"D-MON-YYYY\"));",
                              "R"),
              "202401");
}

}  // namespace
