/*
 * Keeps a three-level table from FOID to object chain, with pages created only where a FOID needs
 * one. Open fills the table from the file's index chains and Close writes it back as new chains if
 * the file was changed. In between, Allocate picks a FOID, Set records its chain, Lookup finds it
 * and Remove frees the entry. An entry is 0 when free, kReserved when handed out without a chain
 * yet, and otherwise the chain's number.
 */
#include "datastores/objectfile/IndexedObjectFile.h"

#include <algorithm>
#include <unordered_set>

#include "datastores/objectfile/ObjectFileException.h"
#include "datastores/objectfile/ObjectFileWords.h"

namespace {

// FOIDs are positive 32-bit numbers, so no FOID lies beyond this top-level page.
constexpr int32_t kMaxTopLevelPages = INT32_MAX / IndexedObjectFile::kTopLevelSpan + 1;
// A top-level page is stored as 1000 chain words, 4000 bytes; an index page has its unused count
// in front, which makes 4004.
constexpr int kTopLevelPageSize = 4 * IndexedObjectFile::kIndexSize;
constexpr int kIndexPageSize = 4 + 4 * IndexedObjectFile::kIndexSize;

}  // namespace

void IndexedObjectFile::Open(const char* fileName, int mode, uint32_t variableLabel,
                             const char* password) {
    // LoadIndex appends to storedIndexChains, so chains left from an earlier file would be freed
    // in this one.
    topLevelPages.clear();
    storedIndexChains.clear();
    ObjectFile::Open(fileName, mode, variableLabel, password);
    if (!IsCreating() && !IsNewFile()) {
        LoadIndex();
    }
}

void IndexedObjectFile::Close() {
    // The index has to be written while the base file is still open.
    if (IsModifiedWriter()) {
        SaveIndex();
    }
    topLevelPages.clear();
    storedIndexChains.clear();
    ObjectFile::Close();
}

void IndexedObjectFile::LoadIndex() {
    const int32_t master = GetMasterIndexBlock();
    if (master == 0) {
        return;
    }
    TextString masterData;
    ReadChain(master, kIndexBlock, masterData);
    // Data too short for a count yields -1, which the next check refuses. That check also bounds
    // the count before the multiplication, so 4 + 4 * count cannot overflow.
    const int32_t count = masterData.GetLength() >= 4 ? ChainWordAt(masterData, 0) : -1;
    if (count < 0 || count > kMaxTopLevelPages || masterData.GetLength() < 4 + 4 * count) {
        FailObjectFileFormat();
    }
    topLevelPages.resize(static_cast<size_t>(count));
    std::vector<int32_t> topLevelChains;
    // A chain named twice would be loaded twice: refused, so the pages never outgrow the file.
    std::unordered_set<int32_t> seen{master};
    auto firstSeen = [&seen](int32_t chain) {
        if (!seen.insert(chain).second) {
            FailObjectFileFormat();
        }
    };
    for (int32_t t = 0; t < count; ++t) {
        const int32_t topChain = ChainWordAt(masterData, 1 + t);
        if (topChain == 0) {
            continue;
        }
        firstSeen(topChain);
        TextString topData;
        ReadChain(topChain, kIndexBlock, topData);
        if (topData.GetLength() < kTopLevelPageSize) {
            FailObjectFileFormat();
        }
        topLevelChains.push_back(topChain);
        auto topPage = std::make_unique<TopLevelIndexPage>();
        for (int32_t j = 0; j < kIndexSize; ++j) {
            const int32_t pageChain = ChainWordAt(topData, j);
            if (pageChain == 0) {
                continue;
            }
            firstSeen(pageChain);
            ReadChain(pageChain, kIndexBlock, chainData);
            if (chainData.GetLength() < kIndexPageSize) {
                FailObjectFileFormat();
            }
            storedIndexChains.push_back(pageChain);
            auto page = std::make_unique<IndexPage>();
            // The count comes from the file and is kept within 0 to 1000, the range that Set and
            // Remove also keep.
            page->unusedEntries = std::clamp(ChainWordAt(chainData, 0), 0, kIndexSize);
            for (int32_t k = 0; k < kIndexSize; ++k) {
                const int32_t entry = ChainWordAt(chainData, 1 + k);
                // A stored reservation has no chain behind it, so its FOID becomes free again. The
                // unused count needs no change, since reserving never lowered it.
                page->entries[k] = entry == kReserved ? 0 : entry;
            }
            topPage->pages[j] = std::move(page);
        }
        topLevelPages[t] = std::move(topPage);
    }
    storedIndexChains.insert(storedIndexChains.end(), topLevelChains.begin(), topLevelChains.end());
    storedIndexChains.push_back(master);
}

// Frees the old index chains, then writes the new ones from the bottom up: a parent page can only
// be written once the chain numbers of its children are known.
void IndexedObjectFile::SaveIndex() {
    for (const int32_t chain : storedIndexChains) {
        FreeChain(chain);
    }
    storedIndexChains.clear();
    // With an empty table the method ends here, and the file must not keep pointing to the freed
    // master chain.
    SetMasterIndexBlock(0);
    if (topLevelPages.empty()) {
        return;
    }
    TextString masterData;
    AppendChainWord(masterData, static_cast<int32_t>(topLevelPages.size()));
    TextString topData;
    for (const auto& topPage : topLevelPages) {
        if (topPage == nullptr) {
            AppendChainWord(masterData, 0);
            continue;
        }
        topData.SetLength(0, false);
        for (const auto& page : topPage->pages) {
            int32_t pageChain = 0;
            if (page != nullptr) {
                chainData.SetLength(0, false);
                AppendChainWord(chainData, page->unusedEntries);
                for (const int32_t entry : page->entries) {
                    AppendChainWord(chainData, entry);
                }
                pageChain = WriteChain(chainData, kIndexBlock);
            }
            // A 0 marks an absent page and holds its place, because LoadIndex tells pages apart by
            // position alone.
            AppendChainWord(topData, pageChain);
        }
        AppendChainWord(masterData, WriteChain(topData, kIndexBlock));
    }
    SetMasterIndexBlock(WriteChain(masterData, kIndexBlock));
}

// FOID 2003004 is entry 4 of index page 3 in top-level page 2. The test for foid <= 0 is needed
// because a small negative FOID also divides to page 0.
IndexedObjectFile::IndexPage* IndexedObjectFile::FindPage(int32_t foid) const {
    const size_t t = static_cast<size_t>(foid / kTopLevelSpan);
    if (foid <= 0 || t >= topLevelPages.size() || topLevelPages[t] == nullptr) {
        return nullptr;
    }
    return topLevelPages[t]->pages[(foid % kTopLevelSpan) / kIndexSize].get();
}

int32_t IndexedObjectFile::Lookup(int32_t foid) const {
    const IndexPage* page = FindPage(foid);
    if (page == nullptr) {
        return 0;
    }
    const int32_t entry = page->entries[foid % kIndexSize];
    return entry == kReserved ? 0 : entry;
}

void IndexedObjectFile::Set(int32_t foid, int32_t chain) {
    if (foid <= 0) {
        return;
    }
    const size_t t = static_cast<size_t>(foid / kTopLevelSpan);
    if (t >= topLevelPages.size()) {
        topLevelPages.resize(t + 1);
    }
    if (topLevelPages[t] == nullptr) {
        topLevelPages[t] = std::make_unique<TopLevelIndexPage>();
    }
    const int32_t j = (foid % kTopLevelSpan) / kIndexSize;
    std::unique_ptr<IndexPage>& page = topLevelPages[t]->pages[j];
    if (page == nullptr) {
        page = std::make_unique<IndexPage>();
        // FOID 0 never names an object, so the first page has one entry less to give.
        if (t == 0 && j == 0) {
            page->unusedEntries = kIndexSize - 1;
        }
    }
    int32_t& entry = page->entries[foid % kIndexSize];
    // The count drops only when a free or reserved entry receives a real chain. Reserving a FOID
    // and then setting its chain therefore counts once, and replacing one chain by another does
    // not count.
    if ((entry == 0 || entry == kReserved) && chain != kReserved && chain != 0) {
        page->unusedEntries = std::max(0, page->unusedEntries - 1);
    }
    entry = chain;
}

void IndexedObjectFile::Remove(int32_t foid) {
    IndexPage* page = FindPage(foid);
    if (page == nullptr) {
        return;
    }
    int32_t& entry = page->entries[foid % kIndexSize];
    if (entry != 0) {
        // A reserved entry was never taken off the count, so releasing it must not add to it.
        if (entry != kReserved) {
            page->unusedEntries = std::min(kIndexSize, page->unusedEntries + 1);
        }
        entry = 0;
    }
}

// Goes through the pages in FOID order. An absent page is wholly free, so its first FOID is the
// answer, or 1 where that would be 0.
int32_t IndexedObjectFile::FindFreeFileObjectId() const {
    for (size_t t = 0; t < topLevelPages.size(); ++t) {
        const int32_t base = static_cast<int32_t>(t) * kTopLevelSpan;
        if (topLevelPages[t] == nullptr) {
            return t == 0 ? 1 : base;
        }
        for (int32_t j = 0; j < kIndexSize; ++j) {
            const IndexPage* page = topLevelPages[t]->pages[j].get();
            const int32_t pageBase = base + j * kIndexSize;
            if (page == nullptr) {
                return pageBase == 0 ? 1 : pageBase;
            }
            if (page->unusedEntries <= 0) {
                continue;
            }
            // Reserved entries still count as unused, so this scan may find no 0 and go on to the
            // next page.
            for (int32_t k = pageBase == 0 ? 1 : 0; k < kIndexSize; ++k) {
                if (page->entries[k] == 0) {
                    return pageBase + k;
                }
            }
        }
    }
    return 0;
}

// While creating, FOIDs are just counted up from 1 and the table is left alone. Otherwise the FOID
// is reserved in it.
int32_t IndexedObjectFile::Allocate() {
    if (IsCreating()) {
        if (nextFileObjectId == INT32_MAX) {
            throw ObjectFileException("Object file is full");
        }
        return ++nextFileObjectId;
    }
    int32_t foid = FindFreeFileObjectId();
    if (foid == 0) {
        // All present pages are full, so the first FOID past them is taken: 2000000 after two
        // top-level pages. The product is formed in 64 bits because 2148 pages would give
        // 2148000000, beyond INT32_MAX.
        const int64_t next = static_cast<int64_t>(topLevelPages.size()) * kTopLevelSpan;
        if (next > INT32_MAX) {
            throw ObjectFileException("Object file is full");
        }
        foid = next == 0 ? 1 : static_cast<int32_t>(next);
    }
    // Without the reservation, the next call would hand out the same FOID again.
    Set(foid, kReserved);
    return foid;
}
