#pragma once

#include <cstdint>

// The figures of a hash file's layout and of its use since it was opened, as BUFFER STAT
// reports them.
struct HashFileStatistics {
    uint32_t records = 0;
    uint32_t slotsUsed = 0;
    uint32_t longestChain = 0;
    uint32_t endOfSpace = 0;
    uint32_t freeBlocks = 0;
    uint32_t freeBytes = 0;
    uint32_t largestFree = 0;
    uint32_t blockTransfers = 0;
    uint32_t inserts = 0;
    uint32_t deletes = 0;
    uint32_t updates = 0;
};
