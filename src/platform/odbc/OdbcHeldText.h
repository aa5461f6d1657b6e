#pragma once

#include <string_view>

#include "platform/text/DateTimeReading.h"

namespace platform {

// Result columns whose values the engine and Mornik take as the text the driver delivers, never
// in the C type of their SQL type: a database may keep more than the type (SQLite keeps any
// text in any column), and a driver's conversion to the C type changes it. The SQLite driver
// keeps only the date of "2024-02-03 10:20:30" in a DATE, gives a time of day alone today's
// date as a TIMESTAMP, a tenth decimal as more than a second, and "12abc" in a DOUBLE as 12 and
// "abc" as NULL; PostgreSQL's gives a TIME today's date as a DATE. The text is read here as its
// type; what does not read stays the text it is.
enum class OdbcHeldKind { None, Date, Time, Timestamp, Floating };

// The kind of a result column of the SQL type (the standard's codes); None for the others.
OdbcHeldKind OdbcHeldKindOf(int sqlType);

// The text of a DATE, TIME or TIMESTAMP column as a value of its type, as the readers of
// platform/text read dates and times: a DATE a date, or a date with a time of day of midnight;
// a TIME a time of day, with its fraction; a TIMESTAMP a date, then a time of day with its
// fraction where given. False for any other text and kind: the type cannot hold it whole.
bool ReadOdbcDateTime(OdbcHeldKind kind, std::string_view text, DateTimeParts& parts);

// The text of a REAL, FLOAT or DOUBLE column as a double: one number, as a stored number is
// read, or infinity or NaN as drivers write them ("Inf", "-Infinity", "NaN", in any case).
bool ReadOdbcFloating(std::string_view text, double& value);

}  // namespace platform
