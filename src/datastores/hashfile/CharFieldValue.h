#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "datastores/hashfile/BinaryFieldValue.h"
#include "datastores/hashfile/FieldChange.h"

// A text. A text that is set goes through the field's number format, its translation table
// and its replacements, in that order, and loses its trailing blanks and tabs; numbers set
// directly are written as text (through the number format when there is one), times and dates
// in their usual text forms.
class CharFieldValue : public BinaryFieldValue {
public:
    // An empty number format or translation from-text means none.
    CharFieldValue(const TextString& numberFormat, const TextString& translateFrom,
                   const TextString& translateTo);

    void AddChange(const TextString& from, const TextString& to, bool caseSensitive) override;
    bool SetText(const TextString& text) override;
    bool SetInteger(int32_t value) override;
    bool SetHuge(int64_t value) override;
    bool SetDouble(double value) override;
    bool SetTime(const TimeStruct& time) override;
    bool SetDate(const DateStruct& date) override;
    bool SetTimestamp(const TimestampStruct& stamp) override;
    bool GetInteger(int32_t& out) const override;
    bool GetHuge(int64_t& out) const override;
    bool GetDouble(double& out) const override;
    bool GetTime(TimeStruct& out) const override;
    bool GetDate(DateStruct& out) const override;
    bool GetTimestamp(TimestampStruct& out) const override;

private:
    void BuildTranslation(const TextString& from, const TextString& to);
    // Keeps the numeric value, through the number format when there is one.
    bool StoreNumber(double value);

    std::string numberFormat;
    std::unique_ptr<std::array<unsigned char, 256>> translation;
    std::vector<FieldChange> changes;
};
