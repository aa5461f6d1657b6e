/*
 * Checks the child count against the data's length once, at construction, so entries below that
 * count can be read without further checks.
 */
#include "datastores/objectfile/LevelChainData.h"

#include "datastores/objectfile/ObjectFileException.h"
#include "foundation/LittleEndian.h"

LevelChainData::LevelChainData(const TextString& data) : data(data) {
    if (data.GetLength() < kHeaderSize) {
        throw ObjectFileException("Illegal format of Object Load File");
    }
    childCount = Word(0);
    // Dividing avoids overflow from a huge count: 24 bytes allow two children.
    if (childCount < 0 || childCount > (data.GetLength() - kHeaderSize) / kEntrySize) {
        throw ObjectFileException("Illegal format of Object Load File");
    }
}

int32_t LevelChainData::Word(int offset) const {
    return static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(data.GetText()) + offset));
}
