#include "datastores/objects/ObjectIdIndex.h"

#include "datastores/objects/StoreObject.h"

int ObjectIdIndex::BucketOf(int32_t id) {
    const int remainder = static_cast<int>(id % kBucketCount);
    return remainder < 0 ? -remainder : remainder;
}

void ObjectIdIndex::Insert(StoreObject& object) {
    StoreObject*& head = buckets[BucketOf(object.GetId())];
    object.indexNext = head;
    object.index = this;
    head = &object;
}

void ObjectIdIndex::Remove(int32_t id) {
    StoreObject** link = &buckets[BucketOf(id)];
    while (*link != nullptr && (*link)->GetId() != id) {
        link = &(*link)->indexNext;
    }
    if (*link != nullptr) {
        StoreObject* found = *link;
        *link = found->indexNext;
        found->indexNext = nullptr;
        found->index = nullptr;
    }
}

StoreObject* ObjectIdIndex::Find(int32_t id) const {
    StoreObject* object = buckets[BucketOf(id)];
    while (object != nullptr && object->GetId() != id) {
        object = object->indexNext;
    }
    return object;
}
