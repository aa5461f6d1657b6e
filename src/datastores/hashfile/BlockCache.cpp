/*
 * Serves byte ranges of a block file out of a bounded set of pages in memory. Read and Write cut a
 * range at block boundaries and ask GetPage for each block, which finds the page by its hash
 * bucket or fills a new or reused one from the file. A linked page sits in one bucket chain and in
 * the list from oldest to newest, so both sets of links must change together when it gets another
 * address. Write only marks a page dirty; its bytes reach the file in ReusePage or Flush.
 */
#include "datastores/hashfile/BlockCache.h"

#include <algorithm>
#include <cstring>

namespace {

// A cache holds at least four pages, and at most 512 MB of them: smaller and larger sizes are
// taken as these.
constexpr uint32_t kLeastPageLimit = 4;
constexpr uint32_t kLargestPageLimit = 65536;

// Whole blocks only: a size of 100000 gives 100000 / 8192 = 12 pages.
int PageLimitFor(uint32_t cacheSize) {
    return static_cast<int>(
        std::clamp(cacheSize / BlockFile::kBlockSize, kLeastPageLimit, kLargestPageLimit));
}

}  // namespace

BlockCache::BlockCache(uint32_t newCacheSize, BlockFile& newFile)
    : file(newFile),
      cacheSize(newCacheSize),
      pageLimit(PageLimitFor(newCacheSize)),
      buckets(static_cast<size_t>(pageLimit), nullptr) {}

// The bucket is the block number modulo the bucket count: with 4 buckets, address 40960 is block 5
// and lies in bucket 1. Null means that the block is not cached.
CachePage* BlockCache::FindPage(uint32_t address) const {
    CachePage* page = buckets[(address / BlockFile::kBlockSize) % buckets.size()];
    while (page && page->address != address) {
        page = page->bucketNext;
    }
    return page;
}

void BlockCache::UnlinkBucket(CachePage& page) {
    if (page.bucketPrevious) {
        page.bucketPrevious->bucketNext = page.bucketNext;
    } else {
        // A page without a predecessor heads its bucket, which is found through its address, so
        // the page must be unlinked before it gets a new one.
        buckets[(page.address / BlockFile::kBlockSize) % buckets.size()] = page.bucketNext;
    }
    if (page.bucketNext) {
        page.bucketNext->bucketPrevious = page.bucketPrevious;
    }
    page.bucketPrevious = page.bucketNext = nullptr;
}

void BlockCache::UnlinkOrder(CachePage& page) {
    (page.older ? page.older->newer : oldest) = page.newer;
    (page.newer ? page.newer->older : newest) = page.older;
    page.older = page.newer = nullptr;
}

void BlockCache::AppendNewest(CachePage& page) {
    page.older = newest;
    page.newer = nullptr;
    (newest ? newest->newer : oldest) = &page;
    newest = &page;
}

// The least recently used page, its block written first when it changed.
CachePage& BlockCache::ReusePage() {
    CachePage& page = *oldest;
    if (page.dirty) {
        // Written while the address still names the old block, and before any unlinking, so a page
        // whose write throws stays linked and dirty.
        file.WriteBlock(page.address, page.data.data());
        page.dirty = false;
    }
    UnlinkOrder(page);
    UnlinkBucket(page);
    return page;
}

CachePage& BlockCache::GetPage(uint32_t address) {
    if (CachePage* page = FindPage(address)) {
        // Pages read again and again in a row are the newest already: no relinking.
        if (page != newest) {
            UnlinkOrder(*page);
            AppendNewest(*page);
        }
        return *page;
    }
    CachePage* page = nullptr;
    if (GetPageCount() < pageLimit) {
        // Pages are held by pointer, so the links between them stay good when the vector grows.
        pages.push_back(std::make_unique<CachePage>());
        page = pages.back().get();
    } else {
        page = &ReusePage();
    }
    file.ReadBlock(address, page->data.data());
    page->address = address;
    page->dirty = false;
    CachePage*& head = buckets[(address / BlockFile::kBlockSize) % buckets.size()];
    page->bucketNext = head;
    if (head) {
        head->bucketPrevious = page;
    }
    head = page;
    AppendNewest(*page);
    return *page;
}

void BlockCache::Read(uint32_t offset, void* out, uint32_t count) {
    auto* target = static_cast<uint8_t*>(out);
    // Counted in 64 bits, so that a range ending at or beyond 4 GB does not wrap round.
    uint64_t position = offset;
    const uint64_t end = position + count;
    while (position < end) {
        // Ten bytes at offset 8190 become 2 bytes at the end of block 0 and 8 at the start of
        // block 8192.
        const uint32_t within = static_cast<uint32_t>(position % BlockFile::kBlockSize);
        const uint32_t piece = static_cast<uint32_t>(
            std::min<uint64_t>(end - position, BlockFile::kBlockSize - within));
        const CachePage& page = GetPage(static_cast<uint32_t>(position - within));
        std::memcpy(target, page.data.data() + within, piece);
        target += piece;
        position += piece;
    }
}

void BlockCache::Write(uint32_t offset, const void* in, uint32_t count) {
    const auto* source = static_cast<const uint8_t*>(in);
    uint64_t position = offset;
    const uint64_t end = position + count;
    while (position < end) {
        const uint32_t within = static_cast<uint32_t>(position % BlockFile::kBlockSize);
        const uint32_t piece = static_cast<uint32_t>(
            std::min<uint64_t>(end - position, BlockFile::kBlockSize - within));
        CachePage& page = GetPage(static_cast<uint32_t>(position - within));
        std::memcpy(page.data.data() + within, source, piece);
        page.dirty = true;
        source += piece;
        position += piece;
    }
}

void BlockCache::Flush() {
    const int mode = file.GetMode();
    for (CachePage* page = oldest; page; page = page->newer) {
        if (!page->dirty || mode == kTemporaryMode) {
            continue;
        }
        // WriteBlock throws for a read-only file, so its pages are just marked clean, which also
        // lets ReusePage take them without a write.
        if (mode != kReadOnlyMode) {
            file.WriteBlock(page->address, page->data.data());
        }
        page->dirty = false;
    }
    file.Sync();
}
