#pragma once

#include <cstdint>
#include <memory>

#include "datastores/hashfile/HashFieldValue.h"
#include "foundation/TextString.h"

// The type codes of fields, as the file stores them.
enum HashFieldType : int {
    kIntegerField = 0,
    kHugeField = 1,
    kCharField = 2,
    kFloatField = 3,
    kTimeField = 4,
    kDateField = 5,
    kTimestampField = 6,
    kBinaryField = 7,
};
constexpr int kFieldTypeCount = 8;

// "INTEGER", "HUGE", ... for a type code; "" for any other number.
const char* HashFieldTypeName(int type);

// One field of a hash file's rows: its definition and its value in the current row. The
// setters make the field not null before they convert; a null field answers the getters from
// its cleared value.
class HashField {
public:
    // The number format and translation texts matter only for text fields.
    HashField(const TextString& name, int type, const TextString& numberFormat, bool key,
              int ordinal, const TextString& translateFrom, const TextString& translateTo,
              bool like);

    const TextString& GetName() const { return name; }
    int GetType() const { return type; }
    bool IsKey() const { return key; }
    bool IsLike() const { return like; }
    int GetOrdinal() const { return ordinal; }
    bool IsNull() const { return value->IsNull(); }
    void SetNull() { value->SetNull(); }
    // The type's empty form (0, an empty text, an all-zero date), not null.
    void SetEmpty() { Set().Clear(); }

    bool SetRaw(const void* bytes, int length);
    bool SetText(const TextString& text);
    bool SetInteger(int32_t value);
    bool SetHuge(int64_t value);
    bool SetDouble(double value);
    bool SetTime(const TimeStruct& time);
    bool SetDate(const DateStruct& date);
    bool SetTimestamp(const TimestampStruct& stamp);

    bool GetRaw(TextString& out) const { return value->GetRaw(out); }
    bool GetText(TextString& out) const { return value->GetText(out); }
    bool GetInteger(int32_t& out) const { return value->GetInteger(out); }
    bool GetHuge(int64_t& out) const { return value->GetHuge(out); }
    bool GetDouble(double& out) const { return value->GetDouble(out); }
    bool GetTime(TimeStruct& out) const { return value->GetTime(out); }
    bool GetDate(DateStruct& out) const { return value->GetDate(out); }
    bool GetTimestamp(TimestampStruct& out) const { return value->GetTimestamp(out); }
    int GetRawLength() const { return value->GetRawLength(); }
    const uint8_t* GetRawData() const { return value->GetRawData(); }

    // Adds a replacement for the texts the field is given; an empty from-text adds none.
    void AddChange(const TextString& from, const TextString& to, bool caseSensitive);

private:
    HashFieldValue& Set() {
        value->MarkNotNull();
        return *value;
    }
    // A value the field refuses leaves it as it was, a null field null.
    template <class Setter>
    bool SetOrKeep(Setter set) {
        const bool wasNull = value->IsNull();
        if (set(Set())) {
            return true;
        }
        if (wasNull) {
            value->SetNull();
        }
        return false;
    }

    TextString name;
    int type;
    bool key;
    bool like;
    int ordinal;
    std::unique_ptr<HashFieldValue> value;
};
