#pragma once

#include <cstdint>

// The time, date and timestamp values of typed fields, laid out member for member like the
// ODBC driver's structures, so column values can be copied into them unchanged.
struct TimeStruct {
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
};

struct DateStruct {
    int16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
};

struct TimestampStruct {
    int16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint32_t fraction = 0;  // nanoseconds
};

static_assert(sizeof(TimeStruct) == 6 && sizeof(DateStruct) == 6 && sizeof(TimestampStruct) == 16,
              "the layouts of the driver's structures");
