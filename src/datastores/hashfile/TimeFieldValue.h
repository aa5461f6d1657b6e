/*
 * Keeps a time of day in six bytes, which can be set from and read as text, a time or a timestamp.
 */
#pragma once

#include "datastores/hashfile/FixedFieldValue.h"

// A time of day: hour, minute and second.
class TimeFieldValue : public FixedFieldValue<6> {
public:
    bool SetText(const TextString& text) override;
    bool SetTime(const TimeStruct& time) override;
    bool SetTimestamp(const TimestampStruct& stamp) override;
    bool GetText(TextString& out) const override;
    bool GetTime(TimeStruct& out) const override;
    bool GetTimestamp(TimestampStruct& out) const override;
};
