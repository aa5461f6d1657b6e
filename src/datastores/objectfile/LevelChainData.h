#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// The data of a level chain read from an object file: the child count, the owning object
// chain and one (FOID, object chain) entry per child. Parse refuses data whose count does not
// fit its length.
class LevelChainData {
public:
    static constexpr int kHeaderSize = 8;
    static constexpr int kEntrySize = 8;

    // Throws "Illegal format of Object Load File" for data that is empty or too short.
    explicit LevelChainData(const TextString& data);

    int32_t GetChildCount() const { return childCount; }
    int32_t GetParentChain() const { return Word(4); }
    int32_t GetFileObjectId(int32_t i) const { return Word(kHeaderSize + kEntrySize * i); }
    int32_t GetObjectChain(int32_t i) const { return Word(kHeaderSize + kEntrySize * i + 4); }

private:
    int32_t Word(int offset) const;

    const TextString& data;
    int32_t childCount = 0;
};
