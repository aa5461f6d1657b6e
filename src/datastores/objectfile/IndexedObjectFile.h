#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "datastores/objectfile/ObjectFile.h"
#include "foundation/TextString.h"

// An object file with its FOID index in memory: a master list of top-level pages, each of
// 1000 index pages, each of 1000 entries naming the object chain of one FOID. The index is
// read at Open and written back at Close when the file changed; new FOIDs are handed out in
// sequence while creating, else the lowest free one.
class IndexedObjectFile : public ObjectFile {
public:
    static constexpr int32_t kIndexSize = 1000;
    static constexpr int32_t kTopLevelSpan = kIndexSize * kIndexSize;
    // An entry reserved for an object whose chain is not written yet.
    static constexpr int32_t kReserved = -1;

    void Open(const char* fileName, int mode, uint32_t variableLabel, const char* password);
    void Close();

    // 0 when unknown, reserved, or for FOID 0.
    int32_t Lookup(int32_t foid) const;
    void Set(int32_t foid, int32_t chain);
    void Remove(int32_t foid);
    int32_t Allocate();
    void ResetSequence() { nextFileObjectId = 0; }

private:
    struct IndexPage {
        int32_t unusedEntries = kIndexSize;
        std::array<int32_t, kIndexSize> entries{};
    };
    struct TopLevelIndexPage {
        std::array<std::unique_ptr<IndexPage>, kIndexSize> pages;
    };

    void LoadIndex();
    void SaveIndex();
    IndexPage* FindPage(int32_t foid) const;
    // The lowest free FOID of the present pages; 0 when every page is full.
    int32_t FindFreeFileObjectId() const;

    int32_t nextFileObjectId = 0;
    std::vector<std::unique_ptr<TopLevelIndexPage>> topLevelPages;
    // The chains of the index as it was read, freed when the index is written back.
    std::vector<int32_t> storedIndexChains;
    TextString chainData;
};
