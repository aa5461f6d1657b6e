#include "datastores/hashfile/BlockCache.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kSmallestCache = 32768;
constexpr int kSmallCachePages = 4;
// 512 MB of pages; larger sizes are taken as this one.
constexpr int kLargestPageLimit = 65536;

int PageLimitFor(uint32_t cacheSize) {
    if (cacheSize < kSmallestCache) {
        return kSmallCachePages;
    }
    return static_cast<int>(
        std::min<uint32_t>(cacheSize / BlockFile::kBlockSize, kLargestPageLimit));
}

}  // namespace

BlockCache::BlockCache(uint32_t cacheSize, BlockFile& file)
    : file_(file),
      cacheSize_(cacheSize),
      pageLimit_(PageLimitFor(cacheSize)),
      buckets_(static_cast<size_t>(pageLimit_), nullptr) {}

CachePage* BlockCache::FindPage(uint32_t address) const {
    CachePage* page = buckets_[(address / BlockFile::kBlockSize) % buckets_.size()];
    while (page && page->address != address) {
        page = page->bucketNext;
    }
    return page;
}

void BlockCache::UnlinkBucket(CachePage& page) {
    if (page.bucketPrevious) {
        page.bucketPrevious->bucketNext = page.bucketNext;
    } else {
        buckets_[(page.address / BlockFile::kBlockSize) % buckets_.size()] = page.bucketNext;
    }
    if (page.bucketNext) {
        page.bucketNext->bucketPrevious = page.bucketPrevious;
    }
    page.bucketPrevious = page.bucketNext = nullptr;
}

void BlockCache::UnlinkOrder(CachePage& page) {
    (page.older ? page.older->newer : oldest_) = page.newer;
    (page.newer ? page.newer->older : newest_) = page.older;
    page.older = page.newer = nullptr;
}

void BlockCache::AppendNewest(CachePage& page) {
    page.older = newest_;
    page.newer = nullptr;
    (newest_ ? newest_->newer : oldest_) = &page;
    newest_ = &page;
}

// The least recently used page, its block written first when it changed.
CachePage& BlockCache::ReusePage() {
    CachePage& page = *oldest_;
    if (page.dirty) {
        file_.WriteBlock(page.address, page.data.data());
        page.dirty = false;
    }
    UnlinkOrder(page);
    UnlinkBucket(page);
    return page;
}

CachePage& BlockCache::GetPage(uint32_t address) {
    if (CachePage* page = FindPage(address)) {
        if (page != newest_) {
            UnlinkOrder(*page);
            AppendNewest(*page);
        }
        return *page;
    }
    CachePage* page = nullptr;
    if (GetPageCount() < pageLimit_) {
        pages_.push_back(std::make_unique<CachePage>());
        page = pages_.back().get();
    } else {
        page = &ReusePage();
    }
    file_.ReadBlock(address, page->data.data());
    page->address = address;
    page->dirty = false;
    CachePage*& head = buckets_[(address / BlockFile::kBlockSize) % buckets_.size()];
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
    uint64_t position = offset;
    const uint64_t end = position + count;
    while (position < end) {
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
    const int mode = file_.GetMode();
    bool written = false;
    for (CachePage* page = oldest_; page; page = page->newer) {
        if (!page->dirty || mode == kTemporaryMode) {
            continue;
        }
        if (mode != kReadOnlyMode) {
            file_.WriteBlock(page->address, page->data.data());
            written = true;
        }
        page->dirty = false;
    }
    if (written) {
        file_.Sync();
    }
}
