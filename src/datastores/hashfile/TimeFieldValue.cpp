/*
 * Text and timestamps are reduced to a TimeStruct and stored through SetTime, while the getters
 * load the stored time and convert it.
 */
#include "datastores/hashfile/TimeFieldValue.h"

#include "datastores/hashfile/FieldStructs.h"
#include "datastores/hashfile/FieldText.h"

bool TimeFieldValue::SetText(const TextString& text) {
    TimeStruct value;
    return ParseTimeText(text.GetView(), value) && SetTime(value);
}

bool TimeFieldValue::SetTime(const TimeStruct& time) {
    StoreTime(Bytes(), time);
    return true;
}

// The stamp's date and fraction are dropped.
bool TimeFieldValue::SetTimestamp(const TimestampStruct& stamp) {
    return SetTime({stamp.hour, stamp.minute, stamp.second});
}

bool TimeFieldValue::GetText(TextString& out) const {
    FormatTime(LoadTime(Bytes()), out);
    return true;
}

bool TimeFieldValue::GetTime(TimeStruct& out) const {
    out = LoadTime(Bytes());
    return true;
}

// Clearing the stamp first keeps the caller's former date from staying beside the new time.
bool TimeFieldValue::GetTimestamp(TimestampStruct& out) const {
    const TimeStruct time = LoadTime(Bytes());
    out = TimestampStruct{};
    out.hour = time.hour;
    out.minute = time.minute;
    out.second = time.second;
    return true;
}
