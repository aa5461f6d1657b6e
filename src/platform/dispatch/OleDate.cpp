/*
 * Converts between broken-down dates and automation dates by way of a day count from 1970-01-01.
 * The calendar helpers count years from March, so that a leap day falls at the end of a year, and
 * work in eras of 400 years or 146097 days.
 */
#include "platform/dispatch/OleDate.h"

#include <cmath>

#include "platform/text/DateTimeReading.h"

namespace platform {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kDaysFrom1970To1899_12_30 = -25569;
constexpr double kFirstDate = -657434.0;  // 0100-01-01
constexpr double kEndDate = 2958466.0;    // 10000-01-01

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // January and February belong to the year that began the March before.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Day within the March-based year: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5 =
    // 306.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, DateParts& parts) {
    days += 719468;
    // Division truncates toward zero, so negative day counts are shifted first to round down to
    // the right era.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    parts.day = static_cast<int32_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    parts.month = static_cast<int32_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    parts.year = static_cast<int32_t>(yearOfEra + era * 400 + (parts.month <= 2));
}

}  // namespace

bool OleDate::FromParts(const DateParts& parts, double& date) {
    if (parts.year < 100 || parts.year > 9999 ||
        !IsCalendarDate(parts.year, parts.month, parts.day) || parts.hour < 0 || parts.hour > 23 ||
        parts.minute < 0 || parts.minute > 59 || parts.second < 0 || parts.second > 59) {
        return false;
    }
    const int64_t days =
        DaysFromCivil(parts.year, parts.month, parts.day) - kDaysFrom1970To1899_12_30;
    const double time =
        static_cast<double>(parts.hour * 3600 + parts.minute * 60 + parts.second) / kSecondsPerDay;
    // The time is subtracted before the base day: day -1 at 06:00 becomes -1 - 0.25 = -1.25.
    date = days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time;
    return true;
}

bool OleDate::ToParts(double date, DateParts& parts) {
    // Written as a negated range test so that NaN is refused too, before the cast to an integer.
    if (!(date >= kFirstDate && date < kEndDate)) {
        return false;
    }
    const double wholeDays = std::trunc(date);
    int64_t days = static_cast<int64_t>(wholeDays);
    int64_t seconds = std::llround(std::fabs(date - wholeDays) * kSecondsPerDay);
    // A time within half a second of midnight rounds to 86400 seconds and becomes 00:00:00 of the
    // next day.
    if (seconds == kSecondsPerDay) {
        seconds = 0;
        ++days;
    }
    CivilFromDays(days + kDaysFrom1970To1899_12_30, parts);
    // That carry can push a date just below the end bound into the year 10000.
    if (parts.year > 9999) {
        return false;
    }
    parts.hour = static_cast<int32_t>(seconds / 3600);
    parts.minute = static_cast<int32_t>(seconds / 60 % 60);
    parts.second = static_cast<int32_t>(seconds % 60);
    return true;
}

}  // namespace platform
