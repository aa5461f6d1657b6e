#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class StoreObject;

// Finds pools and objects by id: a hash table whose buckets are chains through the objects
// themselves. The bucket array doubles when the objects outnumber the buckets, so a chain
// stays short whatever the size of the store; an object leaves by identity, in constant time.
//
// The index also counts the changes of the store (objects made, destroyed or moved, fields made
// or destroyed, lines added or cleared), so that what is kept beside the store, such as the
// value index of repeated finds, can tell whether it still holds.
class ObjectIdIndex {
public:
    ObjectIdIndex();
    ObjectIdIndex(const ObjectIdIndex&) = delete;
    ObjectIdIndex& operator=(const ObjectIdIndex&) = delete;

    // Puts the object at the head of its bucket's chain.
    void Insert(StoreObject& object);
    // Takes this very object out (copies set aside share the id 0, which no one looks up).
    void Remove(StoreObject& object);
    StoreObject* Find(int32_t id) const;

    void NoteChange() { revision.fetch_add(1, std::memory_order_relaxed); }
    uint64_t GetRevision() const { return revision.load(std::memory_order_relaxed); }

private:
    size_t BucketOf(int32_t id) const;
    void Grow();

    std::vector<StoreObject*> buckets;
    size_t count = 0;
    std::atomic<uint64_t> revision{0};
};
