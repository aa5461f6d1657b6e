#pragma once

#include <cstdint>

#include "datastores/hashfile/FieldTimes.h"
#include "foundation/TextString.h"

// The value of one typed field in the current row of a hash file. Each type converts itself
// to and from texts, numbers and times, and gives its stored form: the bytes a record keeps.
// A conversion that does not apply to the type makes a setter set the field null and answer
// false, and a getter give a zero value and answer false; these are the defaults here.
class HashFieldValue {
public:
    HashFieldValue() = default;
    HashFieldValue(const HashFieldValue&) = delete;
    HashFieldValue& operator=(const HashFieldValue&) = delete;
    virtual ~HashFieldValue() = default;

    // The empty form of the type: 0, an empty text, an all-zero date.
    virtual void Clear() = 0;
    // A text replacement applied when the field's text is set; only text fields keep them.
    virtual void AddChange(const TextString& from, const TextString& to, bool caseSensitive);
    // Sets the value from its stored form; a length the type cannot hold answers false and
    // leaves the value cleared.
    virtual bool SetRaw(const void* bytes, int length) = 0;
    virtual int GetRawLength() const = 0;
    virtual const uint8_t* GetRawData() const = 0;
    virtual bool SetText(const TextString& text) = 0;
    virtual bool SetInteger(int32_t value);
    virtual bool SetHuge(int64_t value);
    virtual bool SetDouble(double value);
    virtual bool SetTime(const TimeStruct& time);
    virtual bool SetDate(const DateStruct& date);
    virtual bool SetTimestamp(const TimestampStruct& stamp);
    virtual bool GetRaw(TextString& out) const;
    virtual bool GetText(TextString& out) const = 0;
    virtual bool GetInteger(int32_t& out) const;
    virtual bool GetHuge(int64_t& out) const;
    virtual bool GetDouble(double& out) const;
    virtual bool GetTime(TimeStruct& out) const;
    virtual bool GetDate(DateStruct& out) const;
    virtual bool GetTimestamp(TimestampStruct& out) const;

    void SetNull() {
        null = true;
        Clear();
    }
    bool IsNull() const { return null; }
    // A setter of the field is about to give the value.
    void MarkNotNull() { null = false; }

protected:
    // The answer of a setter that does not apply to the type.
    bool Refuse() {
        SetNull();
        return false;
    }

private:
    bool null = true;
};
