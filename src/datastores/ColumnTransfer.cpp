#include "datastores/ColumnTransfer.h"

#include <cstring>
#include <limits>

#include "datastores/hashfile/FieldStructs.h"
#include "datastores/hashfile/HashField.h"
#include "datastores/odbc/OdbcColumnValue.h"
#include "foundation/LittleEndian.h"

std::unique_ptr<ColumnTransfer> ColumnTransfer::Make(HashField& field, const OdbcColumnValue& value,
                                                     const OdbcColumnInfo& info) {
    switch (field.GetType()) {
        case kHugeField:
            return std::make_unique<HugeColumnTransfer>(field, value, info);
        case kIntegerField:
            return std::make_unique<IntegerColumnTransfer>(field, value, info);
        case kFloatField:
            return std::make_unique<FloatColumnTransfer>(field, value, info);
        case kTimestampField:
            return std::make_unique<TimestampColumnTransfer>(field, value, info);
        case kTimeField:
            return std::make_unique<TimeColumnTransfer>(field, value, info);
        case kDateField:
            return std::make_unique<DateColumnTransfer>(field, value, info);
        case kBinaryField:
            return std::make_unique<BinaryColumnTransfer>(field, value, info);
        default:
            return std::make_unique<CharColumnTransfer>(field, value, info);
    }
}

namespace {

// The value as a 32-bit integer; false when it is not one whole.
bool GetInteger32(const OdbcColumnValue& value, int32_t& number) {
    int64_t whole = 0;
    if (!value.GetWholeNumber(whole) || whole < std::numeric_limits<int32_t>::min() ||
        whole > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    number = static_cast<int32_t>(whole);
    return true;
}

}  // namespace

bool CharColumnTransfer::Transfer() {
    value.GetText(text);
    text.TrimRight();
    field.SetText(text);
    return true;
}

bool HugeColumnTransfer::Transfer() {
    int64_t number = 0;
    if (!value.GetWholeNumber(number)) {
        return false;
    }
    field.SetHuge(number);
    return true;
}

bool IntegerColumnTransfer::Transfer() {
    int32_t number = 0;
    if (!GetInteger32(value, number)) {
        return false;
    }
    field.SetInteger(number);
    return true;
}

// A text that is no number, or one beyond a double, is refused, never stored as 0 or inf.
bool FloatColumnTransfer::Transfer() {
    double number = 0;
    if (!value.GetDouble(number)) {
        return false;
    }
    field.SetDouble(number);
    return true;
}

// A value that is no date and time (a text column's) is refused, never stored as another.
bool TimestampColumnTransfer::Transfer() {
    TimestampStruct stamp;
    if (!value.GetTimestamp(stamp)) {
        return false;
    }
    field.SetTimestamp(stamp);
    return true;
}

// A time with a fraction of a second does not fit the field, nor a time stamp (its date), and a
// value that is no time is none: each is refused.
bool TimeColumnTransfer::Transfer() {
    TimeStruct time;
    if (!value.GetTime(time)) {
        return false;
    }
    field.SetTime(time);
    return true;
}

// A time stamp with a time of day does not fit the field (a midnight does), nor a time.
bool DateColumnTransfer::Transfer() {
    DateStruct date;
    if (!value.GetDate(date)) {
        return false;
    }
    field.SetDate(date);
    return true;
}

bool BinaryColumnTransfer::Transfer() {
    uint8_t bytes[16] = {};
    switch (info.sqlType) {
        case kSqlInteger:
        case kSqlSmallint:
        case kSqlBit:
        case kSqlTinyint: {
            int32_t number = 0;
            if (!GetInteger32(value, number)) {
                return false;
            }
            PutLe32(bytes, static_cast<uint32_t>(number));
            field.SetRaw(bytes, 4);
            return true;
        }
        case kSqlReal:
        case kSqlDouble: {
            double number = 0;
            if (!value.GetDouble(number)) {
                return false;
            }
            uint64_t bits = 0;
            static_assert(sizeof bits == sizeof number);
            std::memcpy(&bits, &number, sizeof bits);
            PutLe32(bytes, static_cast<uint32_t>(bits));
            PutLe32(bytes + 4, static_cast<uint32_t>(bits >> 32));
            field.SetRaw(bytes, 8);
            return true;
        }
        case kSqlDate: {
            DateStruct date;
            if (!value.GetDate(date)) {
                return false;
            }
            StoreDate(bytes, date);
            field.SetRaw(bytes, 6);
            return true;
        }
        case kSqlTime: {
            TimeStruct time;
            if (!value.GetTime(time)) {
                return false;
            }
            StoreTime(bytes, time);
            field.SetRaw(bytes, 6);
            return true;
        }
        case kSqlTimestamp: {
            TimestampStruct stamp;
            if (!value.GetTimestamp(stamp)) {
                return false;
            }
            StoreTimestamp(bytes, stamp);
            field.SetRaw(bytes, 16);
            return true;
        }
        default: {
            value.GetText(text);
            if (info.sqlType == kSqlChar) {
                field.SetText(text);
            } else {
                field.SetRaw(text.GetText(), text.GetLength());
            }
            return true;
        }
    }
}
