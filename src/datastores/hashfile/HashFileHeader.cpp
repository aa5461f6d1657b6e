/*
 * Converts the header between its 40 stored bytes and its fields. Decode and Encode share one
 * table of offsets, so a value written by one is read back by the other from the same place,
 * little-endian whatever the machine.
 */
#include "datastores/hashfile/HashFileHeader.h"

#include <cstring>

#include "foundation/LittleEndian.h"

namespace {

// Where each value of the header lies.
enum HeaderOffset : uint32_t {
    kEndOfSpaceAt = 0,
    kFirstFreeAt = 4,
    kSlotTableAt = 8,
    kSlotsAt = 12,
    kFirstDefinitionAt = 16,
    kDefinitionCountAt = 20,
    kFirstRecordAt = 24,
    kLastRecordAt = 28,
    kRecordCountAt = 32,
    kHasKeyFieldAt = 36,
};

}  // namespace

// Reads up to byte 36 and checks no value, so range checks are left to the code that uses the
// offsets.
void HashFileHeader::Decode(const uint8_t* bytes) {
    endOfSpace = GetLe32(bytes + kEndOfSpaceAt);
    firstFree = GetLe32(bytes + kFirstFreeAt);
    slotTable = GetLe32(bytes + kSlotTableAt);
    slots = GetLe32(bytes + kSlotsAt);
    firstDefinition = GetLe32(bytes + kFirstDefinitionAt);
    definitionCount = GetLe32(bytes + kDefinitionCountAt);
    firstRecord = GetLe32(bytes + kFirstRecordAt);
    lastRecord = GetLe32(bytes + kLastRecordAt);
    recordCount = GetLe32(bytes + kRecordCountAt);
    hasKeyField = bytes[kHasKeyFieldAt] != 0;
}

void HashFileHeader::Encode(uint8_t* bytes) const {
    // Bytes 37 to 39 carry no value; clearing first keeps them from holding leftovers of the
    // caller's buffer.
    std::memset(bytes, 0, kSize);
    PutLe32(bytes + kEndOfSpaceAt, endOfSpace);
    PutLe32(bytes + kFirstFreeAt, firstFree);
    PutLe32(bytes + kSlotTableAt, slotTable);
    PutLe32(bytes + kSlotsAt, slots);
    PutLe32(bytes + kFirstDefinitionAt, firstDefinition);
    PutLe32(bytes + kDefinitionCountAt, definitionCount);
    PutLe32(bytes + kFirstRecordAt, firstRecord);
    PutLe32(bytes + kLastRecordAt, lastRecord);
    PutLe32(bytes + kRecordCountAt, recordCount);
    bytes[kHasKeyFieldAt] = hasKeyField ? 1 : 0;
}
