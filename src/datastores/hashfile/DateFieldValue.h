/*
 * Declares a field of six stored bytes, two each for year, month and day, that converts to and
 * from texts, dates and timestamps.
 */
#pragma once

#include "datastores/hashfile/FixedFieldValue.h"

// A calendar date: year, month and day.
class DateFieldValue : public FixedFieldValue<6> {
public:
    bool SetText(const TextString& text) override;
    bool SetDate(const DateStruct& date) override;
    bool SetTimestamp(const TimestampStruct& stamp) override;
    bool GetText(TextString& out) const override;
    bool GetDate(DateStruct& out) const override;
    bool GetTimestamp(TimestampStruct& out) const override;
};
