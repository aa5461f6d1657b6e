/*
 * Decides how much of a time stamp a parameter can hold and writes time stamps as text.
 * OdbcFractionRoomOf turns the driver's description into a room; TimestampRefusal checks a value
 * against it and returns the reason when something would be lost. FractionDigits is the common
 * measure: the fit check compares it with the room, and OdbcTimestampText takes its number of
 * decimals from it.
 */
#include "platform/odbc/OdbcTimestampFraction.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdio>

#include "platform/odbc/OdbcValueRoom.h"

namespace platform {

namespace {

constexpr int kNanosecondDigits = 9;
constexpr uint32_t kSecond = 1000000000;
// "yyyy-mm-dd hh:mm:ss": a time stamp's column size without a fraction; one with a fraction
// adds the point and its digits.
constexpr uint64_t kWholeSecondsSize = 19;

// The described decimals win when positive; otherwise the column size decides, so size 26 gives 26
// - 19 - 1 = 6. The result is -1 only when the decimals are negative and the size is below 19.
int DigitsOfTimestamp(uint64_t columnSize, int decimalDigits) {
    if (decimalDigits > 0) {
        return decimalDigits < kNanosecondDigits ? decimalDigits : kNanosecondDigits;
    }
    // A size of 20 has room for the point but no digit, so it counts as no fraction; the test also
    // keeps the unsigned subtraction from wrapping.
    if (columnSize > kWholeSecondsSize + 1) {
        const uint64_t digits = columnSize - kWholeSecondsSize - 1;
        return digits < kNanosecondDigits ? static_cast<int>(digits) : kNanosecondDigits;
    }
    return decimalDigits == 0 || columnSize >= kWholeSecondsSize ? 0 : -1;
}

}  // namespace

OdbcFractionRoom OdbcFractionRoomOf(bool described, int sqlType, uint64_t columnSize,
                                    int decimalDigits) {
    if (!described) {
        return {};
    }
    if (IsOdbcTextType(sqlType)) {
        return {true, kNanosecondDigits};
    }
    if (sqlType == SQL_TYPE_TIMESTAMP || sqlType == SQL_TIMESTAMP) {
        return {false, DigitsOfTimestamp(columnSize, decimalDigits)};
    }
    const bool date = sqlType == SQL_TYPE_DATE || sqlType == SQL_DATE;
    const bool time = sqlType == SQL_TYPE_TIME || sqlType == SQL_TIME;
    // A type that is neither a date nor a time keeps both flags true and only loses the fraction.
    return {false, 0, !time, !date};
}

std::string TimestampRefusal(const OdbcFractionRoom& room, int hour, int minute, int second,
                             uint32_t nanoseconds) {
    // The nanoseconds count as time of day here, so a DATE reports a lone fraction with this
    // message.
    if (!room.keepsTimeOfDay && (hour != 0 || minute != 0 || second != 0 || nanoseconds != 0)) {
        return "the data source keeps no time of day";
    }
    if (!room.keepsDate) {
        return "the data source keeps no date";
    }
    return FractionFits(room, nanoseconds) ? std::string() : FractionRefusal(room);
}

int FractionDigits(uint32_t nanoseconds) {
    if (nanoseconds == 0) {
        return 0;
    }
    if (nanoseconds >= kSecond) {
        // One digit more than the largest room, so FractionFits refuses a value of a second or
        // more even for text.
        return kNanosecondDigits + 1;
    }
    int digits = kNanosecondDigits;
    // Zero was returned above, so the loop ends: 1000 loses three zeros and needs 9 - 3 = 6
    // digits.
    while (nanoseconds % 10 == 0) {
        nanoseconds /= 10;
        --digits;
    }
    return digits;
}

bool FractionFits(const OdbcFractionRoom& room, uint32_t nanoseconds) {
    // A zero fraction fits even where digits is -1.
    return nanoseconds == 0 || FractionDigits(nanoseconds) <= room.digits;
}

std::string FractionRefusal(const OdbcFractionRoom& room) {
    if (room.digits < 0) {
        return "the data source does not tell the decimals of a second it keeps";
    }
    if (room.digits == 0) {
        return "the data source keeps no fraction of a second";
    }
    return "the data source keeps " + std::to_string(room.digits) +
           (room.digits == 1 ? " decimal of a second" : " decimals of a second");
}

std::string OdbcTimestampText(int year, int month, int day, int hour, int minute, int second,
                              uint32_t nanoseconds) {
    constexpr int kGroup = 3;
    // Rounds up to a multiple of three: 1 digit becomes 3, 4 become 6.
    const int digits = (FractionDigits(nanoseconds) + kGroup - 1) / kGroup * kGroup;
    uint32_t shown = nanoseconds;
    // Cuts the nanoseconds to the shown digits: 500000000 with 3 digits is divided six times and
    // gives 500. The format pads with zeros on the left, so 1000 with 6 digits prints as 000001.
    for (int dropped = digits; dropped < kNanosecondDigits; ++dropped) {
        shown /= 10;
    }
    char text[64];
    const int length = digits > 0
                           ? std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%0*u",
                                           year, month, day, hour, minute, second, digits, shown)
                           : std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year,
                                           month, day, hour, minute, second);
    // snprintf returns the length it wanted, or a negative value on error; the clamp keeps the
    // string within the buffer.
    return {text, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1))};
}

}  // namespace platform
