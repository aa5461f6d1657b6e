/*
 * Holds a signed 32-bit number behind setters and getters of several types. A setter either
 * converts its argument exactly and stores it through Put, or returns false and stores nothing.
 */
#pragma once

#include "datastores/hashfile/FixedFieldValue.h"

// A signed 32-bit integer, stored in 4 bytes little-endian.
class IntegerFieldValue : public FixedFieldValue<4> {
public:
    bool SetText(const TextString& text) override;
    bool SetInteger(int32_t value) override;
    bool SetHuge(int64_t value) override;
    bool SetDouble(double value) override;
    bool GetText(TextString& out) const override;
    bool GetInteger(int32_t& out) const override;
    bool GetHuge(int64_t& out) const override;
    bool GetDouble(double& out) const override;

private:
    int32_t Get() const;
    bool Put(int32_t value);
};
