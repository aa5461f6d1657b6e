#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "datastores/hashfile/FieldTimes.h"
#include "datastores/odbc/OdbcColumnInfo.h"
#include "foundation/TextString.h"

// One bound result column or one input parameter: a buffer in the C type of its description
// and the length indicator the driver reads or writes (the bytes held, or -1 for null). The
// getters and setters convert between the buffer and the engine's texts, numbers, dates and
// times; a null value or a conversion the C type lacks answers false.
class OdbcColumnValue {
public:
    static constexpr long kNullLength = -1;

    // The buffer gets the description's buffer length, capped at the maximum data length, a
    // byte for the terminator of character types and at least minimumSize bytes.
    OdbcColumnValue(const OdbcColumnInfo& description, int minimumSize);
    virtual ~OdbcColumnValue() = default;
    OdbcColumnValue(const OdbcColumnValue&) = delete;
    OdbcColumnValue& operator=(const OdbcColumnValue&) = delete;

    bool IsNull() const { return length == kNullLength; }
    void SetNull() { length = kNullLength; }
    const TextString& GetName() const { return info.name; }
    long GetLength() const { return length; }
    const OdbcColumnInfo& GetDescription() const { return info; }

    bool GetText(TextString& out) const;
    bool GetLong(int32_t& out) const;
    bool GetDouble(double& out) const;
    // The value as a whole 64-bit number (a date or time as GetLong reads it); false when it
    // is NULL or no such number: a text or double with decimals or beyond the range.
    bool GetWholeNumber(int64_t& out) const;
    // False also where the value has more than the output holds: a time stamp with a time of
    // day as a date, a time stamp as a time, a fraction of a second as a time.
    bool GetDate(DateStruct& out) const;
    bool GetTime(TimeStruct& out) const;
    bool GetTimestamp(TimestampStruct& out) const;

    bool SetText(const char* bytes, int count);
    bool SetText(const TextString& text) { return SetText(text.GetText(), text.GetLength()); }
    bool SetLong(int32_t value);
    bool SetDouble(double value);
    bool SetDate(const DateStruct& date);
    bool SetTime(const TimeStruct& time);
    bool SetTimestamp(const TimestampStruct& stamp);

    // ---- For the statement that binds the buffer ----

    // Fills the buffer for the next row: blanks for character buffers, zero bytes otherwise.
    void PrepareFetch();
    // Brings a fetched indicator within the buffer and the maximum data length, a text after
    // its last whole character; true when the value was cut (also when the driver reports no
    // total length).
    bool ClampFetchedLength();
    // The status of a fetch that cut this value: "Column '<name>' data value truncated".
    void AssignTruncatedStatus(TextString& status) const;
    // Rewrites a fetched DECIMAL text to a zero-padded form with the sign first.
    void NormaliseDecimal();
    // Rewrites the bytes in place: "  -12.5" becomes "-0012.5", "+7" "07" and "12." "012".
    static void NormaliseDecimalText(char* text, int count);

    void* GetData() { return data.data(); }
    long GetDataSize() const { return static_cast<long>(data.size()); }
    long* GetLengthPointer() { return &length; }

private:
    // The bytes a character or binary value may hold.
    int Capacity() const;
    // The C type whose value the buffer holds: that of a typed column that comes as its text
    // (OdbcColumnInfo::HeldKind), else the buffer's own.
    int ValueCType() const;
    // The value of a DATE, TIME or TIMESTAMP buffer, or of such a column's text read as the
    // kind given; false for a text that does not read so.
    bool LoadDateTime(TimestampStruct& out, platform::OdbcHeldKind as) const;
    // The value of a REAL, FLOAT or DOUBLE buffer, or of such a column's text read as a number.
    bool LoadFloating(double& out) const;
    // The bytes of a character or binary value.
    std::string_view HeldText() const;
    // Stores the value's bytes, as many as its type has.
    template <class T>
    void StoreTyped(const T& value);
    // The value in the smaller type; refused (NULL) where that would change it.
    template <class T>
    bool StoreWithin(int32_t value);
    template <class T>
    T Load() const;
    bool Fail() {
        SetNull();
        return false;
    }

    OdbcColumnInfo info;
    std::vector<uint8_t> data;
    long length = kNullLength;
};
