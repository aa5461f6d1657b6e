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
        default:
            return std::make_unique<CharFieldValue>(numberFormat, translateFrom, translateTo);
    }
}

}  // namespace

const char* HashFieldTypeName(int type) {
    static constexpr const char* kNames[kFieldTypeCount] = {
        "INTEGER", "HUGE", "CHAR", "FLOAT", "TIME", "DATE", "TIMESTAMP", "BINARY"};
    return type >= 0 && type < kFieldTypeCount ? kNames[type] : "";
}

HashField::HashField(const TextString& name, int type, const TextString& numberFormat, bool key,
                     int ordinal, const TextString& translateFrom, const TextString& translateTo,
                     bool like)
    : name_(name),
      type_(type),
      key_(key),
      like_(like),
      ordinal_(ordinal),
      value_(MakeValue(type, numberFormat, translateFrom, translateTo)) {
    value_->SetNull();
}

bool HashField::SetRaw(const void* bytes, int length) {
    return Set().SetRaw(bytes, length);
}

bool HashField::SetText(const TextString& text) {
    return Set().SetText(text);
}

bool HashField::SetInteger(int32_t value) {
    return Set().SetInteger(value);
}

bool HashField::SetHuge(int64_t value) {
    return Set().SetHuge(value);
}

bool HashField::SetDouble(double value) {
    return Set().SetDouble(value);
}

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
        value_->AddChange(from, to, caseSensitive);
    }
}
