/*
 * Reads and appends the words of a chain's data, and turns a word outside the data into the format
 * error.
 */
#include "datastores/objectfile/ObjectFileWords.h"

#include "datastores/objectfile/ObjectFileException.h"
#include "foundation/LittleEndian.h"

int32_t ChainWordAt(const TextString& data, int64_t index) {
    // With 12 bytes of data, index 2 ends at byte 12 and passes, while 3 would end at 16 and
    // fails.
    if (index < 0 || 4 * index + 4 > data.GetLength()) {
        FailObjectFileFormat();
    }
    return static_cast<int32_t>(
        GetLe32(reinterpret_cast<const uint8_t*>(data.GetText()) + 4 * index));
}

void AppendChainWord(TextString& data, int32_t value) {
    uint8_t bytes[4];
    PutLe32(bytes, static_cast<uint32_t>(value));
    data.AppendBytes(bytes, 4);
}

void FailObjectFileFormat() {
    throw ObjectFileException("Illegal format of Object Load File");
}
