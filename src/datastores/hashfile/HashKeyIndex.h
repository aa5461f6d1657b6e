#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

// The records of a hash file by the hash of their keys, kept in memory beside the slot chains,
// so that looking a key up reads only the records that may carry it. A slot's records enter
// when the slot is first used, in the order of its chain, and records of equal keys keep that
// order: the first of them whose keys match is the record a walk of the chain meets first.
class HashKeyIndex {
public:
    // The records of one key hash, in chain order.
    class Records {
    public:
        std::size_t Count() const { return 1 + rest.size(); }
        uint32_t At(std::size_t index) const { return index == 0 ? first : rest[index - 1]; }

    private:
        friend class HashKeyIndex;
        uint32_t first = 0;
        std::vector<uint32_t> rest;
    };

    // Forgets every record, for a table of that many slots.
    void Reset(uint32_t slots);
    bool HasSlot(uint32_t slot) const { return indexedSlots[slot]; }
    // Takes in a slot's records, in the order of its chain, given as key hash and offset.
    void AddSlot(uint32_t slot, const std::vector<std::pair<uint64_t, uint32_t>>& chain);

    // The records whose keys have the hash; null when none.
    const Records* Find(uint64_t keyHash) const;
    // A record that became the head of its chain.
    void AddFirst(uint64_t keyHash, uint32_t offset);
    // A record that moved and kept its place in its chain.
    void Move(uint64_t keyHash, uint32_t from, uint32_t to);
    void Remove(uint64_t keyHash, uint32_t offset);

private:
    void AddLast(uint64_t keyHash, uint32_t offset);

    std::unordered_map<uint64_t, Records> records;
    std::vector<bool> indexedSlots;
};
