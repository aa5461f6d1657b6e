#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// The records of a hash file by the hash of their keys, kept in memory beside the slot chains,
// so that looking a key up reads only the records that may carry it. A slot's records enter
// when the slot is first used, in the order of its chain, and records of equal keys keep that
// order: the first of them whose keys match is the record a walk of the chain meets first.
//
// An indexed record costs an entry of 12 bytes (its key hash, its offset and the link to the
// next entry of its bucket) and a bucket of 4 bytes for each entry at most; with the room the
// two arrays keep for growth, 16 to 32 bytes a record. A slot of the file costs a bit.
class HashKeyIndex {
public:
    // Forgets every record, for a table of that many slots.
    void Reset(uint32_t slots);
    bool HasSlot(uint32_t slot) const { return indexedSlots[slot]; }
    // Takes in a slot's records, in the order of its chain, given as key hash and offset.
    void AddSlot(uint32_t slot, const std::vector<std::pair<uint32_t, uint32_t>>& chain);

    // Calls visit(offset) with the records whose keys have the hash, in chain order, until it
    // returns true; gives that record's offset, or 0 when none is left.
    template <class Visit>
    uint32_t FindFirst(uint32_t keyHash, Visit visit) const {
        if (buckets.empty()) {
            return 0;
        }
        for (uint32_t at = buckets[BucketOf(keyHash)]; at != kNone; at = entries[at].next) {
            const Entry& entry = entries[at];
            if (entry.keyHash == keyHash && visit(entry.offset)) {
                return entry.offset;
            }
        }
        return 0;
    }
    // A record that became the head of its chain.
    void AddFirst(uint32_t keyHash, uint32_t offset);
    // A record that moved and kept its place in its chain.
    void Move(uint32_t keyHash, uint32_t from, uint32_t to);
    void Remove(uint32_t keyHash, uint32_t offset);

private:
    struct Entry {
        uint32_t keyHash;
        uint32_t offset;
        uint32_t next;
    };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    uint32_t BucketOf(uint32_t keyHash) const {
        return keyHash & static_cast<uint32_t>(buckets.size() - 1);
    }
    // The place of the link that leads to the record's entry; null when it is not indexed.
    uint32_t* LinkTo(uint32_t keyHash, uint32_t offset);
    void Grow();

    std::vector<Entry> entries;
    // Heads of the buckets' lists of entries, a power of two of them.
    std::vector<uint32_t> buckets;
    // Entries of removed records, listed through their next links for reuse.
    uint32_t firstFree = kNone;
    uint32_t used = 0;
    std::vector<bool> indexedSlots;
};
