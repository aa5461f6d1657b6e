#pragma once

#include <array>
#include <cstring>

#include "datastores/hashfile/HashFieldValue.h"

// A value whose stored form has a fixed size; the stored bytes are the value itself.
template <int Size>
class FixedFieldValue : public HashFieldValue {
public:
    void Clear() override { bytes.fill(0); }
    bool SetRaw(const void* newBytes, int length) override {
        if (length != Size) {
            Clear();
            return false;
        }
        std::memcpy(bytes.data(), newBytes, Size);
        return true;
    }
    int GetRawLength() const override { return Size; }
    const uint8_t* GetRawData() const override { return bytes.data(); }

protected:
    uint8_t* Bytes() { return bytes.data(); }
    const uint8_t* Bytes() const { return bytes.data(); }

private:
    std::array<uint8_t, Size> bytes{};
};
