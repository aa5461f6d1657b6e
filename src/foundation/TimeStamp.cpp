/*
 * Turns a count of seconds into local-time text. The formatters have ToLocalTime split the stored
 * seconds into calendar fields, then print them into the object's own buffer and return it. If the
 * conversion fails, the buffer is emptied and returned, so callers get an empty text rather than a
 * null pointer.
 */
#include "foundation/TimeStamp.h"

#include <cstdio>
#include <ctime>

TimeStamp::TimeStamp() : TimeStamp(static_cast<int64_t>(::time(nullptr))) {}

TimeStamp::TimeStamp(int64_t secondsSince1970) : time(secondsSince1970), text{} {}

bool TimeStamp::ToLocalTime(struct tm& fields) {
    const time_t seconds = static_cast<time_t>(time);
    // Fills the caller's struct instead of the static one that localtime shares between threads.
    if (localtime_r(&seconds, &fields) == nullptr) {
        text[0] = '\0';
        return false;
    }
    return true;
}

const char* TimeStamp::Format(char dateSeparator, char timeSeparator, bool yearFirst) {
    struct tm t;
    if (!ToLocalTime(t)) {
        return text;
    }
    // tm_year counts from 1900 and tm_mon from 0, so 99 and 0 become 1999 and 1.
    const int year = t.tm_year + 1900;
    const int month = t.tm_mon + 1;
    if (yearFirst) {
        snprintf(text, sizeof text, "%04d%c%02d%c%02d %02d%c%02d%c%02d", year, dateSeparator, month,
                 dateSeparator, t.tm_mday, t.tm_hour, timeSeparator, t.tm_min, timeSeparator,
                 t.tm_sec);
    } else {
        snprintf(text, sizeof text, "%02d%c%02d%c%04d %02d%c%02d%c%02d", t.tm_mday, dateSeparator,
                 month, dateSeparator, year, t.tm_hour, timeSeparator, t.tm_min, timeSeparator,
                 t.tm_sec);
    }
    return text;
}

const char* TimeStamp::FormatField(int value, int width) {
    // width is a minimum: 7 with width 2 gives "07".
    snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

const char* TimeStamp::Year() {
    struct tm t;
    return ToLocalTime(t) ? FormatField(t.tm_year + 1900, 4) : text;
}

const char* TimeStamp::Month() {
    struct tm t;
    return ToLocalTime(t) ? FormatField(t.tm_mon + 1, 2) : text;
}

const char* TimeStamp::Day() {
    struct tm t;
    return ToLocalTime(t) ? FormatField(t.tm_mday, 2) : text;
}

const char* TimeStamp::Hour() {
    struct tm t;
    return ToLocalTime(t) ? FormatField(t.tm_hour, 2) : text;
}

const char* TimeStamp::Minute() {
    struct tm t;
    return ToLocalTime(t) ? FormatField(t.tm_min, 2) : text;
}

const char* TimeStamp::Second() {
    struct tm t;
    return ToLocalTime(t) ? FormatField(t.tm_sec, 2) : text;
}
