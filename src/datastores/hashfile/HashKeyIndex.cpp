#include "datastores/hashfile/HashKeyIndex.h"

#include <algorithm>

void HashKeyIndex::Reset(uint32_t slots) {
    records.clear();
    indexedSlots.assign(slots, false);
}

void HashKeyIndex::AddSlot(uint32_t slot, const std::vector<std::pair<uint64_t, uint32_t>>& chain) {
    for (const auto& [keyHash, offset] : chain) {
        AddLast(keyHash, offset);
    }
    indexedSlots[slot] = true;
}

const HashKeyIndex::Records* HashKeyIndex::Find(uint64_t keyHash) const {
    const auto found = records.find(keyHash);
    return found == records.end() ? nullptr : &found->second;
}

void HashKeyIndex::AddFirst(uint64_t keyHash, uint32_t offset) {
    const auto [place, added] = records.try_emplace(keyHash);
    Records& entry = place->second;
    if (!added) {
        entry.rest.insert(entry.rest.begin(), entry.first);
    }
    entry.first = offset;
}

void HashKeyIndex::AddLast(uint64_t keyHash, uint32_t offset) {
    const auto [place, added] = records.try_emplace(keyHash);
    if (added) {
        place->second.first = offset;
    } else {
        place->second.rest.push_back(offset);
    }
}

void HashKeyIndex::Move(uint64_t keyHash, uint32_t from, uint32_t to) {
    const auto found = records.find(keyHash);
    if (found == records.end()) {
        return;
    }
    Records& entry = found->second;
    if (entry.first == from) {
        entry.first = to;
        return;
    }
    std::replace(entry.rest.begin(), entry.rest.end(), from, to);
}

void HashKeyIndex::Remove(uint64_t keyHash, uint32_t offset) {
    const auto found = records.find(keyHash);
    if (found == records.end()) {
        return;
    }
    Records& entry = found->second;
    if (entry.first != offset) {
        std::erase(entry.rest, offset);
        return;
    }
    if (entry.rest.empty()) {
        records.erase(found);
        return;
    }
    entry.first = entry.rest.front();
    entry.rest.erase(entry.rest.begin());
}
