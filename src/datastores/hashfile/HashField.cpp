/*
 * Creates the value object that a field's type code calls for and hands each setter on to it.
 * Every setter first drops the null mark through Set. Those for texts and numbers go through
 * SetOrKeep, which makes a field null again if it was null before a refused value; those for
 * stored bytes, times and dates return the value object's answer directly, so what a refusal
 * leaves behind is up to that object.
 */
#include "datastores/hashfile/HashField.h"

#include "datastores/hashfile/BinaryFieldValue.h"
#include "datastores/hashfile/CharFieldValue.h"
#include "datastores/hashfile/DateFieldValue.h"
#include "datastores/hashfile/FloatFieldValue.h"
#include "datastores/hashfile/HugeFieldValue.h"
#include "datastores/hashfile/IntegerFieldValue.h"
#include "datastores/hashfile/TimeFieldValue.h"
#include "datastores/hashfile/TimestampFieldValue.h"

namespace {

std::unique_ptr<HashFieldValue> MakeValue(int type, const TextString& numberFormat,
                                          const TextString& translateFrom,
                                          const TextString& translateTo) {
    switch (type) {
        case kIntegerField:
            return std::make_unique<IntegerFieldValue>();
        case kHugeField:
            return std::make_unique<HugeFieldValue>();
        case kFloatField:
            return std::make_unique<FloatFieldValue>();
        case kTimeField:
            return std::make_unique<TimeFieldValue>();
        case kDateField:
            return std::make_unique<DateFieldValue>();
        case kTimestampField:
            return std::make_unique<TimestampFieldValue>();
        case kBinaryField:
            return std::make_unique<BinaryFieldValue>();
        // kCharField comes here too, as does a code outside the enum, so a field is never without
        // a value object and the constructor can use it unchecked.
        default:
            return std::make_unique<CharFieldValue>(numberFormat, translateFrom, translateTo);
    }
}

}  // namespace

const char* HashFieldTypeName(int type) {
    // The order must follow the codes of HashFieldType: 3 gives "FLOAT".
    static constexpr const char* kNames[kFieldTypeCount] = {
        "INTEGER", "HUGE", "CHAR", "FLOAT", "TIME", "DATE", "TIMESTAMP", "BINARY"};
    return type >= 0 && type < kFieldTypeCount ? kNames[type] : "";
}

HashField::HashField(const TextString& newName, int newType, const TextString& numberFormat,
                     bool newKey, int newOrdinal, const TextString& translateFrom,
                     const TextString& translateTo, bool newLike)
    : name(newName),
      type(newType),
      key(newKey),
      like(newLike),
      ordinal(newOrdinal),
      value(MakeValue(newType, numberFormat, translateFrom, translateTo)) {
    // Also runs the type's Clear, so that getters called before the first setter answer from the
    // empty form.
    value->SetNull();
}

// A length that a fixed-size type refuses leaves the field cleared but not null: 7 bytes for a
// float field answer false, and the field then reads as 0.
bool HashField::SetRaw(const void* bytes, int length) {
    return Set().SetRaw(bytes, length);
}

bool HashField::SetText(const TextString& text) {
    return SetOrKeep([&text](HashFieldValue& field) { return field.SetText(text); });
}

bool HashField::SetInteger(int32_t newValue) {
    return SetOrKeep([newValue](HashFieldValue& field) { return field.SetInteger(newValue); });
}

bool HashField::SetHuge(int64_t newValue) {
    return SetOrKeep([newValue](HashFieldValue& field) { return field.SetHuge(newValue); });
}

bool HashField::SetDouble(double newValue) {
    return SetOrKeep([newValue](HashFieldValue& field) { return field.SetDouble(newValue); });
}

// A type that keeps the default of HashFieldValue refuses by setting itself null, so the value
// held before the call is gone.
bool HashField::SetTime(const TimeStruct& time) {
    return Set().SetTime(time);
}

bool HashField::SetDate(const DateStruct& date) {
    return Set().SetDate(date);
}

bool HashField::SetTimestamp(const TimestampStruct& stamp) {
    return Set().SetTimestamp(stamp);
}

void HashField::AddChange(const TextString& from, const TextString& to, bool caseSensitive) {
    if (from.IsNotEmpty()) {
        value->AddChange(from, to, caseSensitive);
    }
}
