/*
 * Keeps a field as plain bytes and converts typed values to and from them. The typed setters
 * encode into a local buffer and hand it to SetRaw, which replaces the value; the typed getters
 * compare the stored length with the size they need and return false, leaving out untouched, when
 * it differs. No type is recorded, so bytes stored as one type can be read as another of the same
 * size.
 */
#include "datastores/hashfile/BinaryFieldValue.h"

#include <bit>

#include "datastores/hashfile/FieldStructs.h"
#include "foundation/LittleEndian.h"

namespace {

constexpr int kTimeSize = 6;
constexpr int kTimestampSize = 16;

}  // namespace

bool BinaryFieldValue::SetRaw(const void* bytes, int length) {
    value.AssignBytes(bytes, length);
    return true;
}

bool BinaryFieldValue::SetText(const TextString& text) {
    value.Copy(text);
    return true;
}

bool BinaryFieldValue::SetInteger(int32_t newValue) {
    uint8_t bytes[4];
    // The byte order is fixed whatever the machine: -2 is stored as FE FF FF FF.
    PutLe32(bytes, static_cast<uint32_t>(newValue));
    return SetRaw(bytes, sizeof bytes);
}

bool BinaryFieldValue::SetHuge(int64_t newValue) {
    uint8_t bytes[8];
    PutLe64(bytes, static_cast<uint64_t>(newValue));
    return SetRaw(bytes, sizeof bytes);
}

bool BinaryFieldValue::SetDouble(double newValue) {
    // The bit pattern is kept, not a rounded integer: 1.0 becomes 0x3FF0000000000000, stored as
    // six zero bytes, F0 and 3F.
    return SetHuge(std::bit_cast<int64_t>(newValue));
}

bool BinaryFieldValue::SetTime(const TimeStruct& time) {
    uint8_t bytes[kTimeSize];
    StoreTime(bytes, time);
    return SetRaw(bytes, sizeof bytes);
}

bool BinaryFieldValue::SetDate(const DateStruct& date) {
    uint8_t bytes[kTimeSize];
    StoreDate(bytes, date);
    return SetRaw(bytes, sizeof bytes);
}

bool BinaryFieldValue::SetTimestamp(const TimestampStruct& stamp) {
    uint8_t bytes[kTimestampSize];
    StoreTimestamp(bytes, stamp);
    return SetRaw(bytes, sizeof bytes);
}

bool BinaryFieldValue::GetText(TextString& out) const {
    out.Copy(value);
    return true;
}

bool BinaryFieldValue::GetInteger(int32_t& out) const {
    // The length is the only test, so any four bytes are accepted: 01 02 00 00 gives 513.
    if (value.GetLength() != 4) {
        return false;
    }
    out = static_cast<int32_t>(GetLe32(GetRawData()));
    return true;
}

bool BinaryFieldValue::GetHuge(int64_t& out) const {
    if (value.GetLength() != 8) {
        return false;
    }
    out = static_cast<int64_t>(GetLe64(GetRawData()));
    return true;
}

bool BinaryFieldValue::GetDouble(double& out) const {
    if (value.GetLength() != 8) {
        return false;
    }
    out = std::bit_cast<double>(GetLe64(GetRawData()));
    return true;
}

bool BinaryFieldValue::GetTime(TimeStruct& out) const {
    // LoadTime gets only a pointer and cannot tell how many bytes follow, so the length must be
    // checked first. A date has the same size and passes too.
    if (value.GetLength() != kTimeSize) {
        return false;
    }
    out = LoadTime(GetRawData());
    return true;
}

bool BinaryFieldValue::GetDate(DateStruct& out) const {
    if (value.GetLength() != kTimeSize) {
        return false;
    }
    out = LoadDate(GetRawData());
    return true;
}

bool BinaryFieldValue::GetTimestamp(TimestampStruct& out) const {
    if (value.GetLength() != kTimestampSize) {
        return false;
    }
    out = LoadTimestamp(GetRawData());
    return true;
}
