/*
 * Converts a float field between its stored bytes and texts, whole numbers and doubles; the
 * conversions pass through Get and Put, so the byte order is settled in those two alone.
 */
#pragma once

#include "datastores/hashfile/FixedFieldValue.h"

// A double, stored as its 8 IEEE bytes little-endian.
class FloatFieldValue : public FixedFieldValue<8> {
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
    double Get() const;
    bool Put(double value);
};
