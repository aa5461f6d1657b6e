#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What a data source keeps of the fraction of a second of a time stamp that a statement binds
// to a parameter. A driver converts the time stamp's C struct to what its database stores and
// may drop digits on the way (the SQLite driver keeps milliseconds, PostgreSQL keeps
// microseconds), so the fraction goes as the driver describes the parameter (SQLDescribeParam):
// - as a text type: the database keeps the text as given (SQLite keeps a time stamp column's
//   values as texts), so the time stamp goes as its text, every digit of the fraction in it;
// - as a time stamp: the decimals it describes, or where it gives none those its column size
//   leaves after "yyyy-mm-dd hh:mm:ss." (PostgreSQL describes a TIMESTAMP as 26 characters: six);
// - as another type (a DATE), or not at all: no fraction is kept.
struct OdbcFractionRoom {
    bool asText = false;
    // The decimals of a second kept; -1 where the driver does not tell.
    int digits = -1;
};

// The room by the parameter's description: its SQL type (the standard's codes), column size and
// decimal digits. described is false where the driver gave no description.
OdbcFractionRoom OdbcFractionRoomOf(bool described, int sqlType, uint64_t columnSize,
                                    int decimalDigits);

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
