#pragma once

#include <cstdint>

#include "foundation/TextString.h"

class CalendarTime;

// Reads the parts of a date and time text by a format of TIME: '*' skips non-digits, '?' one
// character; YYYY, YY, Y, MON, MM, M, JD, DDD, DD, D, hh, h, mm, m, ss and s read a field; any
// other format character must equal the input's. Parsing ends at the first mismatch or at the
// end of either text, and the parts not read keep 1970-01-01 00:00:00.
class TimeTextParser {
public:
    struct Parts {
        int32_t year = 1970;
        int32_t month = 1;
        int32_t day = 1;
        int32_t dayOfYear = 0;
        int32_t hour = 0;
        int32_t minute = 0;
        int32_t second = 0;
        // True when the format read a day of the year instead of a month and day.
        bool hasDayOfYear = false;
    };

    // MON matches the calendar's month names.
    static Parts Parse(const TextString& input, const TextString& format,
                       const CalendarTime& calendar);
};
