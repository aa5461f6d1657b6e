/*
 * Each setter builds a whole TimestampStruct and stores it through SetTimestamp, without reading
 * the value stored before. The getters load the stored stamp and hand out the whole of it, its
 * text or just its date or time part.
 */
#include "datastores/hashfile/TimestampFieldValue.h"

#include "datastores/hashfile/FieldStructs.h"
#include "datastores/hashfile/FieldText.h"

bool TimestampFieldValue::SetText(const TextString& text) {
    TimestampStruct value;
    return ParseTimestampText(text.GetView(), value) && SetTimestamp(value);
}

// The date comes from the fresh struct, so a date stored earlier is not carried over.
bool TimestampFieldValue::SetTime(const TimeStruct& time) {
    TimestampStruct stamp;
    stamp.hour = time.hour;
    stamp.minute = time.minute;
    stamp.second = time.second;
    return SetTimestamp(stamp);
}

// Likewise, an earlier time of day is not kept.
bool TimestampFieldValue::SetDate(const DateStruct& date) {
    TimestampStruct stamp;
    stamp.year = date.year;
    stamp.month = date.month;
    stamp.day = date.day;
    return SetTimestamp(stamp);
}

bool TimestampFieldValue::SetTimestamp(const TimestampStruct& stamp) {
    StoreTimestamp(Bytes(), stamp);
    return true;
}

bool TimestampFieldValue::GetText(TextString& out) const {
    FormatTimestamp(LoadTimestamp(Bytes()), out);
    return true;
}

bool TimestampFieldValue::GetTime(TimeStruct& out) const {
    const TimestampStruct stamp = LoadTimestamp(Bytes());
    out = {stamp.hour, stamp.minute, stamp.second};
    return true;
}

// The time of day is left out.
bool TimestampFieldValue::GetDate(DateStruct& out) const {
    const TimestampStruct stamp = LoadTimestamp(Bytes());
    out = {stamp.year, stamp.month, stamp.day};
    return true;
}

bool TimestampFieldValue::GetTimestamp(TimestampStruct& out) const {
    out = LoadTimestamp(Bytes());
    return true;
}
