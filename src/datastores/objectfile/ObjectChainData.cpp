/*
 * Reads an object's fields and their text lines out of one block of chain data. The constructor
 * checks that the field table fits; offsets and lengths found in it are checked when used. Lines
 * are read in sequence: BeginLines first, then NextLine once per line, up to GetLineCount.
 */
#include "datastores/objectfile/ObjectChainData.h"

#include <cstring>

#include "datastores/objectfile/ObjectFileException.h"
#include "datastores/objectfile/ObjectFileWords.h"
#include "foundation/LittleEndian.h"

ObjectChainData::ObjectChainData(const TextString& data) : data(data) {
    if (data.GetLength() < kHeaderSize) {
        FailObjectFileFormat();
    }
    fieldCount = Word(8);
    if (fieldCount < 0 || fieldCount > (data.GetLength() - kHeaderSize) / kFieldEntrySize) {
        FailObjectFileFormat();
    }
}

int32_t ObjectChainData::Word(int offset) const {
    return static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(data.GetText()) + offset));
}

// The field must be below fieldCount, as it is not checked here. Word 0 is the name's offset, 1
// the line count and 2 the position of the first line.
int32_t ObjectChainData::FieldWord(int32_t field, int which) const {
    return Word(kHeaderSize + kFieldEntrySize * field + 4 * which);
}

int32_t ObjectChainData::GetLineCount(int32_t field) const {
    const int32_t count = FieldWord(field, 1);
    // Every line takes at least its four length bytes.
    if (count < 0 || count > data.GetLength() / 4) {
        FailObjectFileFormat();
    }
    return count;
}

const char* ObjectChainData::GetFieldName(int32_t field) const {
    const int32_t offset = FieldWord(field, 0);
    // The terminating zero must lie inside the data, since callers get a bare pointer.
    if (offset < 0 || offset >= data.GetLength() ||
        std::memchr(data.GetText() + offset, 0, static_cast<size_t>(data.GetLength() - offset)) ==
            nullptr) {
        FailObjectFileFormat();
    }
    return data.GetText() + offset;
}

void ObjectChainData::BeginLines(int32_t field) {
    linePosition = FieldWord(field, 2);
}

void ObjectChainData::NextLine(TextString& out) {
    if (linePosition < 0 || linePosition > data.GetLength() - 4) {
        FailObjectFileFormat();
    }
    const int32_t length = Word(linePosition);
    linePosition += 4;
    if (length < 0 || length > data.GetLength() - linePosition) {
        FailObjectFileFormat();
    }
    out.SetLength(0, false);
    out.AppendBytes(data.GetText() + linePosition, length);
    // A line of 5 bytes at position 40 has its text at 44 and leaves the position at 49.
    linePosition += length;
}
