/*
 * Hashes ids into chains threaded through the objects' own indexNext links; Insert and Remove both
 * recompute the bucket from the id, so an object's id must not change while it is in the table.
 */
#include "datastores/objects/ObjectIdIndex.h"

#include "datastores/objects/StoreObject.h"

namespace {

constexpr size_t kFirstBucketCount = 16;

}  // namespace

ObjectIdIndex::ObjectIdIndex() : buckets(kFirstBucketCount, nullptr) {}

// The mask works as a remainder because the bucket count starts at 16 and doubles: id 18 lands in
// bucket 2 of 16, but in bucket 18 of 32.
size_t ObjectIdIndex::BucketOf(int32_t id) const {
    // Ids are handed out in rising order, so their low bits spread them evenly.
    return static_cast<uint32_t>(id) & (buckets.size() - 1);
}

void ObjectIdIndex::Insert(StoreObject& object) {
    if (count >= buckets.size()) {
        Grow();
    }
    StoreObject*& head = buckets[BucketOf(object.GetId())];
    object.indexNext = head;
    head = &object;
    ++count;
    NoteChange();
}

void ObjectIdIndex::Remove(StoreObject& object) {
    StoreObject** link = &buckets[BucketOf(object.GetId())];
    while (*link != nullptr && *link != &object) {
        link = &(*link)->indexNext;
    }
    if (*link != nullptr) {
        *link = object.indexNext;
        object.indexNext = nullptr;
        --count;
    }
    NoteChange();
}

StoreObject* ObjectIdIndex::Find(int32_t id) const {
    StoreObject* object = buckets[BucketOf(id)];
    while (object != nullptr && object->GetId() != id) {
        object = object->indexNext;
    }
    return object;
}

void ObjectIdIndex::Grow() {
    std::vector<StoreObject*> old(buckets.size() * 2, nullptr);
    // After the swap BucketOf uses the doubled size, so the objects are hashed anew; next is saved
    // below because relinking overwrites indexNext.
    old.swap(buckets);
    for (StoreObject* object : old) {
        while (object != nullptr) {
            StoreObject* next = object->indexNext;
            StoreObject*& head = buckets[BucketOf(object->GetId())];
            object->indexNext = head;
            head = object;
            object = next;
        }
    }
}
