#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// A date and a time of day as a text gives them.
struct DateTimeParts {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    // The fraction of a second in nanoseconds.
    uint32_t nanoseconds = 0;
};

// The one reading of a date or a time of day from a text, shared by every layer: numbers with
// one separator between two of them, white space around the text allowed ("2024-01-05",
// "2024/1/5", "10:20", "7", "23.59.59", "2024-01-05 10:20:30.25"). A text that is no date or
// time is refused, never read as another: any other character or separator, a sign before a
// number ("-0:30:00"), a number missing or one too many, a month or a day the calendar does not
// have ("2024-02-30", "2024-13-01", "31.12.2024"), a year outside 1 to 32767, an hour beyond
// 23, a minute or a second beyond 59, a fraction finer than a nanosecond.

// Year, month and day, between two equal separators: '-', '/' or '.'.
bool ReadDateText(std::string_view text, DateTimeParts& parts);

// Hour, then minute and second where given (0 where not), between colons, or all three between
// points. A fraction of a second may follow the seconds after a point or a comma
// ("23:59:59.5"); without withFraction it must be zeros.
bool ReadTimeText(std::string_view text, bool withFraction, DateTimeParts& parts);

// A date, then a time of day where given, as ReadTimeText reads it with its fraction, after
// white space, a 'T' or a '-' ("2024-01-05T10:20:30", "2024-01-05-10:20:30.000000005").
bool ReadTimestampText(std::string_view text, DateTimeParts& parts);

// The form of an automation date: "YYYY-MM-DD", then, after white space, "HH:MM" or
// "HH:MM:SS" where given, with at most four digits for the year and two for the other numbers.
bool ReadIsoDateText(std::string_view text, DateTimeParts& parts);

// The calendar (proleptic Gregorian) has this day.
bool IsCalendarDate(int32_t year, int32_t month, int32_t day);

}  // namespace platform
