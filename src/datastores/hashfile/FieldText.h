#pragma once

#include <cstdint>
#include <string>

#include "datastores/hashfile/FieldTimes.h"
#include "foundation/TextString.h"

// Number and date readings of field texts, independent of the process locale.

// The leading decimal integer after blanks and an optional sign, as atol reads it, clamped to
// the 64-bit range (clamped, when given, tells whether it was); 0 when there is none.
int64_t LeadingInteger(const char* text, bool* clamped = nullptr);
// The same reading, false when the integer is not the leading number whole: beyond the 64-bit
// range, or followed by decimals other than zeros or by an exponent ("3.75", "1e3").
bool WholeLeadingInteger(const char* text, int64_t& value);
// The leading 32-bit integer: LeadingInteger clamped to 32 bits.
int32_t LeadingInteger32(const char* text);
// The leading floating-point number as atof reads it; 0 when there is none.
double LeadingDouble(const char* text);
// Truncates toward zero; NaN and values outside the 64-bit range give the lowest value.
int64_t TruncateDouble(double value);

// Times and dates from texts: each number is the next run of digits, a missing one is 0. False
// when a number is above what its field holds (a year above 32767, another number above
// 65535, a fraction finer than a nanosecond), when a number is negative ("-5-01-01",
// "-1:00:00"), or when a time without a fraction is given one ("23:59:59.5"): the caller
// refuses such a text, never stores it.
bool ParseTimeText(const char* text, TimeStruct& time);
bool ParseDateText(const char* text, DateStruct& date);
// A time with its fraction of a second in nanoseconds, as a time of a timestamp is read.
bool ParseTimeOfDayText(const char* text, TimeStruct& time, uint32_t& fraction);
// Six numbers, then a fraction of a second in nanoseconds (".5" is half a second).
bool ParseTimestampText(const char* text, TimestampStruct& stamp);

void FormatTime(const TimeStruct& time, TextString& out);
void FormatDate(const DateStruct& date, TextString& out);
void FormatTimestamp(const TimestampStruct& stamp, TextString& out);

// The printf conversion for a double that a NUMFORMAT text such as "10.2" or "+08.3" stands
// for; empty when the text names no width.
std::string BuildNumberFormat(const char* numberFormat);
// The value formatted by a conversion made by BuildNumberFormat.
void ApplyNumberFormat(const std::string& format, double value, TextString& out);
