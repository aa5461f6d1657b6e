#pragma once

#include "datastores/hashfile/HashFieldValue.h"

// Bytes of any length, kept as given. The numeric and time setters store the stored form of
// the value, so a binary field can carry the stored form of any other type; the getters read
// such a form back only when the length fits.
class BinaryFieldValue : public HashFieldValue {
public:
    void Clear() override { value.Clear(); }
    bool SetRaw(const void* bytes, int length) override;
    int GetRawLength() const override { return value.GetLength(); }
    const uint8_t* GetRawData() const override {
        return reinterpret_cast<const uint8_t*>(value.GetText());
    }
    bool SetText(const TextString& text) override;
    bool SetInteger(int32_t value) override;
    bool SetHuge(int64_t value) override;
    bool SetDouble(double value) override;
    bool SetTime(const TimeStruct& time) override;
    bool SetDate(const DateStruct& date) override;
    bool SetTimestamp(const TimestampStruct& stamp) override;
    bool GetText(TextString& out) const override;
    bool GetInteger(int32_t& out) const override;
    bool GetHuge(int64_t& out) const override;
    bool GetDouble(double& out) const override;
    bool GetTime(TimeStruct& out) const override;
    bool GetDate(DateStruct& out) const override;
    bool GetTimestamp(TimestampStruct& out) const override;

protected:
    TextString& Value() { return value; }
    const TextString& Value() const { return value; }

private:
    TextString value;
};
