/*
 * Keeps a date in its stored bytes: texts and timestamps are both turned into a DateStruct and
 * stored by SetDate, and the getters load it from there.
 */
#include "datastores/hashfile/DateFieldValue.h"

#include "datastores/hashfile/FieldStructs.h"
#include "datastores/hashfile/FieldText.h"

bool DateFieldValue::SetText(const TextString& text) {
    DateStruct value;
    // A text that does not parse leaves the stored date unchanged.
    return ParseDateText(text.GetView(), value) && SetDate(value);
}

bool DateFieldValue::SetDate(const DateStruct& date) {
    StoreDate(Bytes(), date);
    return true;
}

bool DateFieldValue::SetTimestamp(const TimestampStruct& stamp) {
    return SetDate({stamp.year, stamp.month, stamp.day});
}

bool DateFieldValue::GetText(TextString& out) const {
    FormatDate(LoadDate(Bytes()), out);
    return true;
}

bool DateFieldValue::GetDate(DateStruct& out) const {
    out = LoadDate(Bytes());
    return true;
}

bool DateFieldValue::GetTimestamp(TimestampStruct& out) const {
    const DateStruct date = LoadDate(Bytes());
    // Reset first, so that the time members keep nothing from the caller's struct.
    out = TimestampStruct{};
    out.year = date.year;
    out.month = date.month;
    out.day = date.day;
    return true;
}
