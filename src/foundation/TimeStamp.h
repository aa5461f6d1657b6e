#pragma once

#include <cstdint>

// A moment in time (seconds since 1970-01-01 00:00 UTC) that formats itself as local time.
// Every formatting call writes into the object's own buffer and returns it, so a result is
// valid until the next formatting call on the same object.
class TimeStamp {
public:
    // The current time.
    TimeStamp();
    explicit TimeStamp(int64_t secondsSince1970);

    int64_t GetTime() const { return time; }

    // "YYYY<d>MM<d>DD hh<t>mm<t>ss" when yearFirst, otherwise "DD<d>MM<d>YYYY hh<t>mm<t>ss".
    const char* Format(char dateSeparator, char timeSeparator, bool yearFirst);
    const char* Year();
    const char* Month();
    const char* Day();
    const char* Hour();
    const char* Minute();
    const char* Second();

private:
    // Fills `fields` with the local time; false (and an empty text) when it cannot be converted.
    bool ToLocalTime(struct tm& fields);
    const char* FormatField(int value, int width);

    int64_t time;
    char text[80];  // room for any int fields, so snprintf never truncates
};
