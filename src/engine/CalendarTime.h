#pragma once

#include <array>
#include <cstdint>
#include <ctime>

#include "foundation/TextString.h"

// The calendar of one run: the current broken-down time that the time functions fill from a
// time value (seconds since 1970-01-01 00:00 UTC, 64-bit), read and change field by field and
// turn back into a time value; the first day of the week; the names of months and days.
//
// Small values, which scripts use as durations, are broken down as UTC so that they come out as
// hours, minutes and seconds in every time zone; real dates are broken down as local time.
class CalendarTime {
public:
    // Values from this one on (364 days and 23 hours) are dates, smaller ones durations.
    static constexpr int64_t kFirstLocalTime = 31532400;
    // The longest text FormatTimeValue makes before it ignores the rest of the format.
    static constexpr int32_t kMaxFormattedLength = 2240;

    CalendarTime();

    // Breaks the value down into the current time; -1 counts as 0.
    void SetTimeValue(int64_t value);
    // The value of the current time, its fields normalised and its daylight-saving flag settled
    // for its date; -1 when the platform cannot convert it.
    int64_t GetTimeValue();
    // SetTimeValue, then the current time written by the format's tokens.
    void FormatTimeValue(int64_t value, const char* format, TextString& out);

    int32_t GetYear() const { return fields.tm_year + 1900; }
    int32_t GetMonth() const { return fields.tm_mon + 1; }
    int32_t GetDay() const { return fields.tm_mday; }
    int32_t GetHour() const { return fields.tm_hour; }
    int32_t GetMinute() const { return fields.tm_min; }
    int32_t GetSecond() const { return fields.tm_sec; }
    // 1 = 1 January.
    int32_t GetDayOfYear() const { return fields.tm_yday + 1; }
    // 1 = Monday ... 7 = Sunday.
    int32_t GetWeekdayNumber() const { return fields.tm_wday == 0 ? 7 : fields.tm_wday; }

    // The setters change one field; the fields are normalised by the next GetTimeValue.
    void SetYear(int32_t year);
    void SetMonth(int32_t month);
    void SetDay(int32_t day) { fields.tm_mday = day; }
    void SetHour(int32_t hour) { fields.tm_hour = hour; }
    void SetMinute(int32_t minute) { fields.tm_min = minute; }
    void SetSecond(int32_t second) { fields.tm_sec = second; }
    // The n-th day of the year, once normalised.
    void SetDayOfYear(int32_t day);

    // The week number (1..53) of the current time and the year the week belongs to. Week 1 is
    // the first week with at least four of its days in the year.
    int32_t GetWeekNumber(int32_t& weekYear) const;
    // The value of the first day of the week at 00:00:01; 0 when the year has no such week.
    int64_t GetFirstDayOfWeek(int32_t year, int32_t week);

    // 1 = Monday ... 7 = Sunday.
    int32_t GetWeekStart() const { return weekStart; }
    // Values outside 1..7 are taken as the nearest end.
    void SetWeekStart(int32_t day);

    // Hours, minutes and seconds of a time text, in seconds.
    static int64_t ParseHhmmss(const TextString& text);
    // The date of a date text at 00:00:00; two-digit years below 50 are 20xx, others 19xx.
    int64_t ParseYymmdd(const TextString& text);
    // The three numbers of a time or date text: its first three runs of digits, or, for a text
    // of digits only, pairs of digits (four-digit year first for eight digits).
    static std::array<int32_t, 3> SplitDateOrTime(const TextString& text);

    const TextString& GetMonthNames() const { return monthNames; }
    void SetMonthNames(const TextString& names) { monthNames = names; }
    const TextString& GetDayNames() const { return dayNames; }
    void SetDayNames(const TextString& names) { dayNames = names; }
    // The n-th word of the names (1 = January, or 1 = Monday); empty when there is none.
    void GetMonthName(int32_t month, TextString& out) const;
    void GetDayName(int32_t day, TextString& out) const;
    // The first month whose name begins the text (in any case), and the name's length; 0 when
    // none does.
    int32_t MatchMonthName(const char* text, int32_t& length) const;

private:
    // Appends the current time's value of the token at the format position and returns the
    // token's length; 0 when no token starts there.
    int32_t AppendToken(const char* format, TextString& out);

    struct tm fields {};
    int32_t weekStart = 1;
    TextString monthNames = "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC";
    TextString dayNames = "MON TUE WED THU FRI SAT SUN";
    TextString nameBuffer;
};
