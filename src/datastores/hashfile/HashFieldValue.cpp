/*
 * Supplies the answers for conversions that a type does not override. The setters go through
 * Refuse, which also clears the stored form; the getters overwrite their output with zero, so a
 * caller that ignores the false answer reads no leftover value.
 */
#include "datastores/hashfile/HashFieldValue.h"

void HashFieldValue::AddChange(const TextString&, const TextString&, bool) {}

bool HashFieldValue::SetInteger(int32_t) {
    return Refuse();
}

bool HashFieldValue::SetHuge(int64_t) {
    return Refuse();
}

bool HashFieldValue::SetDouble(double) {
    return Refuse();
}

bool HashFieldValue::SetTime(const TimeStruct&) {
    return Refuse();
}

bool HashFieldValue::SetDate(const DateStruct&) {
    return Refuse();
}

bool HashFieldValue::SetTimestamp(const TimestampStruct&) {
    return Refuse();
}

// Takes the stored form without looking at the null mark: a null float field gives its eight
// cleared bytes and answers true.
bool HashFieldValue::GetRaw(TextString& out) const {
    out.AssignBytes(GetRawData(), GetRawLength());
    return true;
}

bool HashFieldValue::GetInteger(int32_t& out) const {
    out = 0;
    return false;
}

bool HashFieldValue::GetHuge(int64_t& out) const {
    out = 0;
    return false;
}

bool HashFieldValue::GetDouble(double& out) const {
    out = 0.0;
    return false;
}

bool HashFieldValue::GetTime(TimeStruct& out) const {
    out = TimeStruct{};
    return false;
}

bool HashFieldValue::GetDate(DateStruct& out) const {
    out = DateStruct{};
    return false;
}

bool HashFieldValue::GetTimestamp(TimestampStruct& out) const {
    out = TimestampStruct{};
    return false;
}
