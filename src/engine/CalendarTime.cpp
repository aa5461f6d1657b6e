/*
 * Time values are turned into calendar fields and back, and dates and times are read from and
 * written as text. Nearly everything works on the one broken-down time in fields, so formatting a
 * value, parsing a date or searching for a week replaces the current time as a side effect.
 * Setters store raw numbers, possibly out of range; GetTimeValue normalises them and brings the
 * weekday and day of the year up to date. Week numbers are computed from those two, so after a
 * setter GetTimeValue has to run before GetWeekNumber gives a matching answer.
 */
#include "engine/CalendarTime.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <strings.h>

#include "foundation/DebugTracer.h"

namespace {

constexpr const char* kTraceClass = "ProgramEnvironment";
constexpr int32_t kDaysPerWeek = 7;
// A week belongs to the year that holds its fourth day.
constexpr int32_t kFourthDayOfWeek = 3;
// TIME and YYMMDD read two-digit years below this one as 20xx.
constexpr int32_t kYearPivot = 50;

// Callers compute in 64 bits and saturate here, so that a year or month near the ends of the
// 32-bit range does not overflow.
int32_t ClampToInt(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

bool IsLeapYear(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInYear(int64_t year) {
    return IsLeapYear(year) ? 366 : 365;
}

// 0 = Sunday ... 6 = Saturday, in the proleptic Gregorian calendar.
int32_t WeekdayOfJanuaryFirst(int64_t year) {
    // Days from 1970-01-01 (a Thursday) to 1 January of the year.
    const int64_t y = year - 1;
    // Rounds towards minus infinity, where C++ division rounds towards zero; this matters when y
    // is negative. -1 / 4 must count as -1, not 0.
    const auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && (a < 0)); };
    // 477 is the number of leap days up to the end of 1969: 492 - 19 + 4.
    const int64_t leapDays = floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400) - 477;
    const int64_t days = (year - 1970) * 365 + leapDays;
    // The 4 stands for Thursday, the weekday of day 0. For 2024 days is 19723, and 19727 % 7 is 1,
    // a Monday. Before 1970 the remainder can be negative and is shifted up below.
    const int64_t weekday = (days + 4) % kDaysPerWeek;
    return static_cast<int32_t>(weekday < 0 ? weekday + kDaysPerWeek : weekday);
}

// The day of the year (0-based, may be negative) on which week 1 of the year begins, for weeks
// that begin on the weekday start (0 = Sunday).
int32_t FirstWeekOffset(int64_t year, int32_t start) {
    // The difference lies in -6..6 and is folded into -3..3, the only places where a week start
    // leaves at least four days in the year. 2021 began on a Friday (5): for Monday weeks 1 - 5 =
    // -4 becomes 3, so week 1 begins on 4 January.
    int32_t offset = start - WeekdayOfJanuaryFirst(year);
    if (offset > kFourthDayOfWeek) {
        offset -= kDaysPerWeek;
    } else if (offset < -kFourthDayOfWeek) {
        offset += kDaysPerWeek;
    }
    return offset;
}

void AppendPadded(TextString& out, int64_t value, int width) {
    char digits[32];
    // The width is a minimum: longer numbers are written whole. With the widths used here, 1 to 4,
    // a 64-bit value fits the buffer.
    const int length =
        std::snprintf(digits, sizeof digits, "%0*lld", width, static_cast<long long>(value));
    out.AppendBytes(digits, length);
}

// The value of the digits among the next count characters (fewer at the end of the text),
// saturating; the position moves past them.
int32_t ReadDigits(std::string_view text, size_t& position, size_t count) {
    // Other characters use up the count but add nothing. Capping at INT_MAX after each digit keeps
    // the next multiplication by ten within 64 bits.
    int64_t value = 0;
    const size_t end = std::min(text.size(), position + count);
    for (; position < end; ++position) {
        if (std::isdigit(static_cast<unsigned char>(text[position]))) {
            value = std::min<int64_t>(value * 10 + (text[position] - '0'), INT_MAX);
        }
    }
    return static_cast<int32_t>(value);
}

}  // namespace

// The epoch as SetTimeValue(0) breaks it down, set without a conversion: the first conversion
// loads the time zone, which a run that never reads the calendar does not need.
CalendarTime::CalendarTime() {
    // Fields not set here stay 0 from the member's initialiser. The year counts from 1900, and
    // weekday 4 is Thursday.
    fields.tm_mday = 1;
    fields.tm_year = 70;
    fields.tm_wday = 4;
    fields.tm_zone = "GMT";
}

void CalendarTime::SetTimeValue(int64_t value) {
    // -1 is a time like any other (a second before 1970), not a failure of a conversion.
    const auto time = static_cast<time_t>(value);
    // Reading small values as UTC makes 5400 come out as 01:30:00 everywhere; local time would add
    // the zone's offset.
    const bool converted = time >= kFirstLocalTime ? localtime_r(&time, &fields) != nullptr
                                                   : gmtime_r(&time, &fields) != nullptr;
    // A conversion fails when the year does not fit the field. Falling back to the epoch keeps the
    // fields valid for the getters.
    if (!converted) {
        const time_t origin = 0;
        gmtime_r(&origin, &fields);
    }
}

int64_t CalendarTime::GetTimeValue() {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "GetTimeValue() - start");
    // The trial conversion on a copy finds the daylight-saving flag that holds on the date. If a
    // time in January was moved to July with its old flag 0, converting directly would shift the
    // hour by one; with the settled flag the hour stays as set.
    struct tm copy = fields;
    mktime(&copy);
    fields.tm_isdst = copy.tm_isdst;
    if (DebugTracer::Process().IsTraceActive(DebugTracer::kTimers)) {
        const int32_t data[] = {fields.tm_sec,  fields.tm_min,  fields.tm_hour,
                                fields.tm_mday, fields.tm_mon,  fields.tm_year,
                                fields.tm_wday, fields.tm_yday, fields.tm_isdst};
        DebugTracer::Process().WriteTrace(DebugTracer::kTimers, "time_data", true, data,
                                          sizeof data, __FILE__, __LINE__);
    }
    // Normalises the fields themselves, so that 32 January becomes 1 February, and recomputes
    // weekday and day of the year.
    const int64_t value = mktime(&fields);
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "GetTimeValue() - return %lld",
                static_cast<long long>(value));
    return value;
}

void CalendarTime::FormatTimeValue(int64_t value, const char* format, TextString& out) {
    SetTimeValue(value);
    out.SetLength(0, false);
    while (*format != 0 && out.GetLength() < kMaxFormattedLength) {
        // A character that starts no token is copied as it stands, so YYYY-MM gives 2024-03 in
        // March 2024. The step of at least 1 guarantees progress.
        const int32_t length = AppendToken(format, out);
        if (length == 0) {
            out.AppendChar(*format);
        }
        format += std::max(length, 1);
    }
}

int32_t CalendarTime::AppendToken(const char* format, TextString& out) {
    // These values index kTokens, so both lists must keep the same order.
    enum Token {
        kYYYY,
        kYY,
        kY,
        kMM,
        kMON,
        kM,
        kDAY,
        kJD,
        kDDD,
        kDD,
        kD,
        kWW,
        kW,
        kVVVV,
        kVV,
        khh,
        kh,
        kmm,
        km,
        kss,
        ks
    };
    // The first match wins, so a longer token has to stand before its own beginnings: with M
    // before MON, the month's name could never be written. Case matters: MM is the month, mm the
    // minute.
    static constexpr std::string_view kTokens[] = {"YYYY", "YY",  "Y",  "MM", "MON", "M",  "DAY",
                                                   "JD",   "DDD", "DD", "D",  "WW",  "W",  "VVVV",
                                                   "VV",   "hh",  "h",  "mm", "m",   "ss", "s"};
    int token = 0;
    // Comparing the first character first spares most calls. strncmp stops at the format's
    // terminator, so a token cut off at the end does not match.
    while (token < static_cast<int>(std::size(kTokens)) &&
           (kTokens[token][0] != *format ||
            std::strncmp(format, kTokens[token].data(), kTokens[token].size()) != 0)) {
        ++token;
    }
    int32_t weekYear = 0;
    switch (token) {
        case kYYYY:
            AppendPadded(out, GetYear(), 4);
            break;
        case kYY:
            AppendPadded(out, GetYear() % 100, 2);
            break;
        case kY:
            AppendPadded(out, GetYear() % 100, 1);
            break;
        case kMM:
            AppendPadded(out, GetMonth(), 2);
            break;
        case kMON:
            GetMonthName(GetMonth(), nameBuffer);
            out.Append(nameBuffer);
            break;
        case kM:
            AppendPadded(out, GetMonth(), 1);
            break;
        case kDAY:
            GetDayName(GetWeekdayNumber(), nameBuffer);
            out.Append(nameBuffer);
            break;
        case kJD:
            AppendPadded(out, GetDayOfYear(), 1);
            break;
        case kDDD:
            AppendPadded(out, GetDayOfYear(), 3);
            break;
        case kDD:
            AppendPadded(out, GetDay(), 2);
            break;
        case kD:
            AppendPadded(out, GetDay(), 1);
            break;
        case kWW:
            AppendPadded(out, GetWeekNumber(weekYear), 2);
            break;
        case kW:
            AppendPadded(out, GetWeekNumber(weekYear), 1);
            break;
        case kVVVV:
            // Called only for weekYear, which can differ from the calendar year: with Monday
            // weeks, 30 December 2024 belongs to 2025.
            GetWeekNumber(weekYear);
            AppendPadded(out, weekYear, 4);
            break;
        case kVV:
            GetWeekNumber(weekYear);
            AppendPadded(out, weekYear, 2);
            break;
        case khh:
            AppendPadded(out, GetHour(), 2);
            break;
        case kh:
            AppendPadded(out, GetHour(), 1);
            break;
        case kmm:
            AppendPadded(out, GetMinute(), 2);
            break;
        case km:
            AppendPadded(out, GetMinute(), 1);
            break;
        case kss:
            AppendPadded(out, GetSecond(), 2);
            break;
        case ks:
            AppendPadded(out, GetSecond(), 1);
            break;
        default:
            return 0;
    }
    return static_cast<int32_t>(kTokens[token].size());
}

void CalendarTime::SetYear(int32_t year) {
    fields.tm_year = ClampToInt(int64_t{year} - 1900);
}

void CalendarTime::SetMonth(int32_t month) {
    // Month 0 is stored as -1, which normalising turns into December of the year before.
    fields.tm_mon = ClampToInt(int64_t{month} - 1);
}

void CalendarTime::SetDayOfYear(int32_t day) {
    // Day 60 of January normalises to 29 February in a leap year and to 1 March otherwise.
    fields.tm_mon = 0;
    fields.tm_mday = day;
}

int32_t CalendarTime::GetWeekNumber(int32_t& weekYear) const {
    // tm_wday counts Sunday as 0, the week start as 7.
    const int32_t start = weekStart == kDaysPerWeek ? 0 : weekStart;
    int32_t sinceStart = fields.tm_wday - start;
    if (sinceStart < 0) {
        sinceStart += kDaysPerWeek;
    }
    // The day of the year on which the current week began; both it and the offset of week 1
    // are week starts, so their distance is a whole number of weeks.
    int64_t weekBegin = int64_t{fields.tm_yday} - sinceStart;
    int64_t year = int64_t{fields.tm_year} + 1900;
    // A week that began before week 1 belongs to the previous year. For Monday weeks, Friday 1
    // January 2021 has weekBegin -4, below the offset 3; counted in 2020 it is 362, and (362 + 2)
    // / 7 + 1 gives week 53.
    if (weekBegin < FirstWeekOffset(year, start)) {
        --year;
        weekBegin += DaysInYear(year);
    } else if (weekBegin + kFourthDayOfWeek >= DaysInYear(year)) {
        weekYear = ClampToInt(year + 1);
        return 1;
    }
    weekYear = ClampToInt(year);
    return static_cast<int32_t>((weekBegin - FirstWeekOffset(year, start)) / kDaysPerWeek + 1);
}

int64_t CalendarTime::GetFirstDayOfWeek(int32_t year, int32_t week) {
    // The search below tries the 19 days around the week's expected place; a week number no
    // year has cannot be found there.
    constexpr int32_t kMaxWeek = 53;
    constexpr int32_t kTriedDays = 19;
    fields = {};
    SetYear(year);
    fields.tm_mon = 0;
    // The first day tried is one later than this: for week 1 it is day -2, 29 December, the
    // earliest start week 1 can have. As days are tried in ascending order, the first match is the
    // week's first day. Clamping prevents overflow, while the comparison below uses the number as
    // given, so an impossible week finds nothing.
    fields.tm_mday = std::clamp(week, 0, kMaxWeek + 1) * kDaysPerWeek - 10;
    fields.tm_isdst = 0;
    // At noon, a daylight-saving shift of an hour cannot move the time to another date.
    fields.tm_hour = 12;
    for (int32_t tried = 0; tried < kTriedDays; ++tried) {
        ++fields.tm_mday;
        mktime(&fields);
        int32_t weekYear = 0;
        if (GetWeekNumber(weekYear) == week && weekYear == year) {
            fields.tm_hour = 0;
            fields.tm_min = 0;
            fields.tm_sec = 1;
            return GetTimeValue();
        }
    }
    return 0;
}

void CalendarTime::SetWeekStart(int32_t day) {
    weekStart = std::clamp(day, 1, kDaysPerWeek);
}

std::array<int32_t, 3> CalendarTime::SplitDateOrTime(const TextString& original) {
    TextString trimmed(original);
    trimmed.Trim();
    const std::string_view text(trimmed.GetText(), static_cast<size_t>(trimmed.GetLength()));
    std::array<int32_t, 3> numbers{};
    // Also true for an empty text, which then falls to the default below and yields three zeros.
    const bool digitsOnly = std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    size_t position = 0;
    if (!digitsOnly) {
        // 7:5:30 gives 7, 5 and 30. Signs and other separators are skipped, and a missing run
        // leaves 0.
        for (int32_t& number : numbers) {
            while (position < text.size() &&
                   !std::isdigit(static_cast<unsigned char>(text[position]))) {
                ++position;
            }
            size_t end = position;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
                ++end;
            }
            number = ReadDigits(text, position, end - position);
        }
        return numbers;
    }
    // 0730 gives 7, 30, 0 and 20240229 gives 2024, 2, 29. Other lengths give zeros, without an
    // error.
    switch (text.size()) {
        case 4:
            numbers[0] = ReadDigits(text, position, 2);
            numbers[1] = ReadDigits(text, position, 2);
            break;
        case 6:
            for (int32_t& number : numbers) {
                number = ReadDigits(text, position, 2);
            }
            break;
        case 8:
            numbers[0] = ReadDigits(text, position, 4);
            numbers[1] = ReadDigits(text, position, 2);
            numbers[2] = ReadDigits(text, position, 2);
            break;
        default:
            break;
    }
    return numbers;
}

int64_t CalendarTime::ParseHhmmss(const TextString& text) {
    const std::array<int32_t, 3> numbers = SplitDateOrTime(text);
    // Parts are not checked for range: 25:70 gives 94200. The 64-bit products hold even saturated
    // parts.
    return int64_t{numbers[0]} * 3600 + int64_t{numbers[1]} * 60 + numbers[2];
}

int64_t CalendarTime::ParseYymmdd(const TextString& text) {
    const std::array<int32_t, 3> numbers = SplitDateOrTime(text);
    int32_t year = numbers[0];
    // 49 becomes 2049 and 50 becomes 1950; years from 100 on are kept.
    if (year < 100) {
        year += year < kYearPivot ? 2000 : 1900;
    }
    // Parts out of range roll over when GetTimeValue normalises them: 31 April becomes 1 May.
    SetYear(year);
    SetMonth(numbers[1]);
    SetDay(numbers[2]);
    SetHour(0);
    SetMinute(0);
    SetSecond(0);
    return GetTimeValue();
}

void CalendarTime::GetMonthName(int32_t month, TextString& out) const {
    monthNames.GetToken(out, month, 0, nullptr, nullptr, false, nullptr, nullptr);
}

void CalendarTime::GetDayName(int32_t day, TextString& out) const {
    dayNames.GetToken(out, day, 0, nullptr, nullptr, false, nullptr, nullptr);
}

int32_t CalendarTime::MatchMonthName(const char* text, int32_t& length) const {
    constexpr int32_t kMonths = 12;
    TextString name;
    for (int32_t month = 1; month <= kMonths; ++month) {
        GetMonthName(month, name);
        // Only the name's length is compared, so with the default names MARCH 5 matches month 3
        // with length 3. An empty name has to be skipped, as comparing zero characters matches
        // everything.
        if (name.IsNotEmpty() && strncasecmp(text, name.GetText(), name.GetLength()) == 0) {
            length = name.GetLength();
            return month;
        }
    }
    length = 0;
    return 0;
}
