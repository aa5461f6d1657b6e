#pragma once

#include "datastores/hashfile/FixedFieldValue.h"

// A date and time with a fraction of a second in nanoseconds.
class TimestampFieldValue : public FixedFieldValue<16> {
public:
    bool SetText(const TextString& text) override;
    bool SetTime(const TimeStruct& time) override;
    bool SetDate(const DateStruct& date) override;
    bool SetTimestamp(const TimestampStruct& stamp) override;
    bool GetText(TextString& out) const override;
    bool GetTime(TimeStruct& out) const override;
    bool GetDate(DateStruct& out) const override;
    bool GetTimestamp(TimestampStruct& out) const override;
};
