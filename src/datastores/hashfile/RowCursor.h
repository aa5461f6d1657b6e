#pragma once

#include <cstdint>

class HashFile;

// A forward scan over a hash file's records in insertion order. The file moves the cursor on
// when the record it would read next is removed or moved.
class RowCursor {
public:
    // Starts at the file's first record.
    explicit RowCursor(HashFile& file);
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;
    ~RowCursor();

    void Rewind();
    // Loads the next record into the file's current row; false at the end.
    bool Next();

    uint32_t GetNextOffset() const { return next; }
    void SetNextOffset(uint32_t offset) { next = offset; }

private:
    HashFile& file;
    uint32_t next = 0;
    uint64_t steps = 0;
    uint32_t deletesAtStart = 0;
};
