#include "datastores/hashfile/HashFileHeader.h"

#include <cstring>

#include "foundation/LittleEndian.h"

void HashFileHeader::Decode(const uint8_t* bytes) {
    endOfSpace = GetLe32(bytes);
    firstFree = GetLe32(bytes + 4);
    slotTable = GetLe32(bytes + 8);
    slots = GetLe32(bytes + 12);
    firstDefinition = GetLe32(bytes + 16);
    definitionCount = GetLe32(bytes + 20);
    firstRecord = GetLe32(bytes + 24);
    lastRecord = GetLe32(bytes + 28);
    recordCount = GetLe32(bytes + 32);
    hasKeyField = bytes[36] != 0;
}

void HashFileHeader::Encode(uint8_t* bytes) const {
    std::memset(bytes, 0, kSize);
    PutLe32(bytes, endOfSpace);
    PutLe32(bytes + 4, firstFree);
    PutLe32(bytes + 8, slotTable);
    PutLe32(bytes + 12, slots);
    PutLe32(bytes + 16, firstDefinition);
    PutLe32(bytes + 20, definitionCount);
    PutLe32(bytes + 24, firstRecord);
    PutLe32(bytes + 28, lastRecord);
    PutLe32(bytes + 32, recordCount);
    bytes[36] = hasKeyField ? 1 : 0;
}
