#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "datastores/hashfile/BlockFile.h"

// One cached block: its logical address, its bytes, whether they differ from the file, and its
// places in the hash bucket of its address and in the least-recently-used order.
struct CachePage {
    // The memory a page counts for in the cache's figures.
    static constexpr int kCountedSize = 8220;

    bool dirty = false;
    uint32_t address = 0;
    std::array<uint8_t, BlockFile::kBlockSize> data{};
    CachePage* bucketPrevious = nullptr;
    CachePage* bucketNext = nullptr;
    CachePage* older = nullptr;
    CachePage* newer = nullptr;
};

// A bounded set of blocks of a block file, replaced least recently used first. All reads and
// writes of the logical space go through it; changed blocks reach the file when they are
// replaced or flushed.
class BlockCache {
public:
    // Sizes below 32768 bytes give 4 pages.
    BlockCache(uint32_t cacheSize, BlockFile& file);

    void Read(uint32_t offset, void* out, uint32_t count);
    void Write(uint32_t offset, const void* in, uint32_t count);
    // Writes the changed blocks (a read-only file drops them, a temporary one keeps them for
    // later), then the file's header, and has the file reach the disk.
    void Flush();

    int GetPageCount() const { return static_cast<int>(pages.size()); }
    int GetPageLimit() const { return pageLimit; }
    uint32_t GetCacheSize() const { return cacheSize; }

private:
    CachePage& GetPage(uint32_t address);
    CachePage* FindPage(uint32_t address) const;
    CachePage& ReusePage();
    void UnlinkBucket(CachePage& page);
    void UnlinkOrder(CachePage& page);
    void AppendNewest(CachePage& page);

    BlockFile& file;
    uint32_t cacheSize;
    int pageLimit;
    std::vector<std::unique_ptr<CachePage>> pages;
    std::vector<CachePage*> buckets;
    CachePage* oldest = nullptr;
    CachePage* newest = nullptr;
};
