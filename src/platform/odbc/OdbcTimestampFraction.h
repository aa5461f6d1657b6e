#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What a data source keeps of a time stamp that a statement binds to a parameter. A driver
// converts the time stamp's C struct to what its database stores and may drop parts of it on the
// way: PostgreSQL's keeps only the date of one bound to a DATE, only the time of day of one bound
// to a TIME, and microseconds of a fraction; the SQLite driver keeps milliseconds. So the time
// stamp goes as the driver describes the parameter (SQLDescribeParam):
// - as a text type: the database keeps the text as given (SQLite keeps a time stamp column's
//   values as texts), so a fraction goes in the time stamp's text, every digit of it;
// - as a time stamp: the decimals it describes, or where it gives none those its column size
//   leaves after "yyyy-mm-dd hh:mm:ss." (PostgreSQL describes a TIMESTAMP as 26 characters: six);
// - as a DATE: the date without a time of day; as a TIME: a time of day without a date (every
//   time stamp carries a date, so none fits); neither keeps a fraction;
// - as another type, or not at all: no fraction is kept.
struct OdbcFractionRoom {
    bool asText = false;
    // The decimals of a second kept; -1 where the driver does not tell.
    int digits = -1;
    bool keepsDate = true;
    bool keepsTimeOfDay = true;
};

// The room by the parameter's description: its SQL type (the standard's codes), column size and
// decimal digits. described is false where the driver gave no description.
OdbcFractionRoom OdbcFractionRoomOf(bool described, int sqlType, uint64_t columnSize,
                                    int decimalDigits);

// Why the room cannot hold the time stamp whole, for a statement's message ("the data source
// keeps no time of day", "... keeps no date", or FractionRefusal's text); empty when it can.
std::string TimestampRefusal(const OdbcFractionRoom& room, int hour, int minute, int second,
                             uint32_t nanoseconds);

// The decimals a fraction of a second in nanoseconds needs: 0 for none, else 1 to 9 (500000000
// needs 1, 1000 needs 6).
int FractionDigits(uint32_t nanoseconds);

// Whether the fraction in nanoseconds fits the room: as text always, else within its digits.
bool FractionFits(const OdbcFractionRoom& room, uint32_t nanoseconds);

// Why a fraction that does not fit is refused, for a statement's message: "the data source
// keeps 6 decimals of a second", "... keeps no fraction of a second", or that it does not tell.
std::string FractionRefusal(const OdbcFractionRoom& room);

// The time stamp as a database keeps it as text: "yyyy-mm-dd hh:mm:ss", then a point and the
// fraction in as many groups of three digits as it needs (milliseconds, microseconds or
// nanoseconds; "2000-02-29 00:00:00.000001"), the form the SQLite driver writes of a
// millisecond, so that a value of whole milliseconds is the text it always was. The fraction
// is below a second (FractionFits refuses others).
std::string OdbcTimestampText(int year, int month, int day, int hour, int minute, int second,
                              uint32_t nanoseconds);

}  // namespace platform
