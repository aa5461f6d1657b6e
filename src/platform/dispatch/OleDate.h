#pragma once

#include <cstdint>

namespace platform {

// A broken-down date and time: year, month 1-12, day, hour, minute, second.
struct DateParts {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;

    friend bool operator==(const DateParts&, const DateParts&) = default;
};

// Automation dates: days since 1899-12-30 as a double, the fraction being the time of day.
// A date before that day keeps its time as a positive fraction (-1.25 is 1899-12-29 06:00).
// Both directions accept the years 100 to 9999 only and work to the second.
class OleDate {
public:
    static bool FromParts(const DateParts& parts, double& date);
    static bool ToParts(double date, DateParts& parts);
};

}  // namespace platform
