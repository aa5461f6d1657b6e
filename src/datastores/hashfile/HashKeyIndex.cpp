#include "datastores/hashfile/HashKeyIndex.h"

#include <utility>

namespace {

constexpr std::size_t kFirstBucketCount = 64;

}  // namespace

// A table sized for its rows has about as many slots as records: the entries' room is set
// aside for that many (memory that is not touched costs nothing), so that growing to them does
// not copy the entries again and again.
void HashKeyIndex::Reset(uint32_t slots) {
    entries.clear();
    entries.reserve(slots);
    buckets.clear();
    firstFree = kNone;
    used = 0;
    indexedSlots.assign(slots, false);
}

void HashKeyIndex::AddSlot(uint32_t slot, const std::vector<std::pair<uint32_t, uint32_t>>& chain) {
    // Records of equal keys share a slot, so none of the chain's is indexed yet: each added at
    // the front of its bucket from the chain's end leaves them in chain order.
    for (auto record = chain.rbegin(); record != chain.rend(); ++record) {
        AddFirst(record->first, record->second);
    }
    indexedSlots[slot] = true;
}

void HashKeyIndex::AddFirst(uint32_t keyHash, uint32_t offset) {
    if (used >= buckets.size()) {
        Grow();
    }
    uint32_t at = firstFree;
    if (at != kNone) {
        firstFree = entries[at].next;
    } else {
        at = static_cast<uint32_t>(entries.size());
        entries.emplace_back();
    }
    uint32_t& head = buckets[BucketOf(keyHash)];
    entries[at] = {keyHash, offset, head};
    head = at;
    ++used;
}

// A record's offset is its own: no other indexed record has it.
uint32_t* HashKeyIndex::LinkTo(uint32_t keyHash, uint32_t offset) {
    if (buckets.empty()) {
        return nullptr;
    }
    for (uint32_t* link = &buckets[BucketOf(keyHash)]; *link != kNone;
         link = &entries[*link].next) {
        if (entries[*link].offset == offset) {
            return link;
        }
    }
    return nullptr;
}

void HashKeyIndex::Move(uint32_t keyHash, uint32_t from, uint32_t to) {
    if (uint32_t* link = LinkTo(keyHash, from)) {
        entries[*link].offset = to;
    }
}

void HashKeyIndex::Remove(uint32_t keyHash, uint32_t offset) {
    uint32_t* link = LinkTo(keyHash, offset);
    if (link == nullptr) {
        return;
    }
    const uint32_t at = *link;
    *link = entries[at].next;
    entries[at].next = firstFree;
    firstFree = at;
    --used;
}

// Doubles the buckets. Each bucket's entries split between the bucket of the same number and
// the one above the old count, and keep their order in both.
void HashKeyIndex::Grow() {
    const std::size_t oldCount = buckets.size();
    std::vector<uint32_t> grown(oldCount == 0 ? kFirstBucketCount : oldCount * 2, kNone);
    const uint32_t mask = static_cast<uint32_t>(grown.size() - 1);
    for (std::size_t bucket = 0; bucket < oldCount; ++bucket) {
        uint32_t* tails[2] = {&grown[bucket], &grown[bucket + oldCount]};
        for (uint32_t at = buckets[bucket]; at != kNone; at = entries[at].next) {
            uint32_t*& tail = tails[(entries[at].keyHash & mask) == bucket ? 0 : 1];
            *tail = at;
            tail = &entries[at].next;
        }
        *tails[0] = kNone;
        *tails[1] = kNone;
    }
    buckets = std::move(grown);
}
