#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datastores/hashfile/FieldTimes.h"
#include "foundation/TextString.h"

namespace platform {
struct DateTimeParts;
}

// Number and date texts of fields, independent of the process locale.

// Truncates toward zero; NaN and values outside the 64-bit range give the lowest value.
int64_t TruncateDouble(double value);

// Times and dates from texts, read by platform/text/DateTimeReading: false for a text that is no
// time or date ("25:00:00", "2024-02-30", "31.12.2024", "-1:00:00", "x"), or where a time
// without a fraction is given one ("23:59:59.5"): the caller refuses such a text, never stores
// it.
bool ParseTimeText(std::string_view text, TimeStruct& time);
bool ParseDateText(std::string_view text, DateStruct& date);
// A time with its fraction of a second in nanoseconds, as a time of a timestamp is read.
bool ParseTimeOfDayText(std::string_view text, TimeStruct& time, uint32_t& fraction);
// A date, then a time of day where given, then a fraction of a second in nanoseconds (".5" is
// half a second).
bool ParseTimestampText(std::string_view text, TimestampStruct& stamp);
// The date and time that the reader gave, as a timestamp.
TimestampStruct TimestampOf(const platform::DateTimeParts& parts);

void FormatTime(const TimeStruct& time, TextString& out);
void FormatDate(const DateStruct& date, TextString& out);
void FormatTimestamp(const TimestampStruct& stamp, TextString& out);

// The printf conversion for a double that a NUMFORMAT text such as "10.2" or "+08.3" stands
// for; empty when the text names no width.
std::string BuildNumberFormat(const char* numberFormat);
// The value formatted by a conversion made by BuildNumberFormat.
void ApplyNumberFormat(const std::string& format, double value, TextString& out);
