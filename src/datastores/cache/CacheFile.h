#pragma once

#include <cstdint>
#include <string>

#include "foundation/TextString.h"

namespace platform {
class WaitObject;
}

// A first-in first-out queue of text records kept in one binary file, through which scripts
// hand records to each other. The file begins with a 36-byte header: the label
// "CACHE_FILE_001.0000" and a zero byte, the offset of the first record (always 36), the end
// offset where the next record goes, the number of records and four reserved bytes. Each record
// is the tag "CFR" and a zero byte, its time (seconds since 1970, UTC), a second number, the
// data length n and n bytes of data. Integers are 32-bit little-endian.
//
// Every operation opens the file, takes an exclusive advisory lock on it, does its work and
// closes it again, so processes of this system that share the file never interleave. The wait
// for a lock that another process holds ends after 15 s, or at once when the stop object (if
// any) is signalled. A missing
// or empty file becomes an empty cache file; any other file that is not a cache file is left
// alone and refused. Operations that drop records write the remaining queue to a new file that
// then replaces the old one, so a failure halfway never loses a record.
//
// Failures throw CacheFileException.
class CacheFile {
public:
    static constexpr int32_t kHeaderSize = 36;
    static constexpr int32_t kRecordHeaderSize = 16;

    explicit CacheFile(const TextString& fileName, platform::WaitObject* stop = nullptr)
        : fileName(fileName), stop(stop) {}

    // Appends a record; a negative length counts as 0.
    void Put(const char* data, int32_t length, int32_t time, int32_t secondNumber);
    // The oldest record's data (all its bytes), time and second number; false when the queue is
    // empty (data emptied, time and second number 0).
    bool ReadFirst(TextString& data, int32_t& time, int32_t& secondNumber);
    // Removes the oldest record; nothing when the queue is empty.
    void Accept();
    // Empties the queue.
    void Clear();
    // Removes every record whose text (up to its first zero byte) matches the wildcard pattern,
    // ignoring case; returns how many were removed.
    int32_t RemoveMatching(const TextString& pattern);
    int32_t Count();

private:
    class Session;

    TextString fileName;
    platform::WaitObject* stop;
};
