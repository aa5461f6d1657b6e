#pragma once

#include <cstdint>

// The 40 bytes at the start of a hash file's logical space.
struct HashFileHeader {
    static constexpr uint32_t kSize = 40;

    uint32_t endOfSpace = 0;
    uint32_t firstFree = 0;
    uint32_t slotTable = 0;
    uint32_t slots = 0;
    uint32_t firstDefinition = 0;
    uint32_t definitionCount = 0;
    uint32_t firstRecord = 0;
    uint32_t lastRecord = 0;
    uint32_t recordCount = 0;
    bool hasKeyField = false;

    void Decode(const uint8_t* bytes);
    void Encode(uint8_t* bytes) const;
};
