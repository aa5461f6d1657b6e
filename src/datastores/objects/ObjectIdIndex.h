#pragma once

#include <array>
#include <cstdint>

class StoreObject;

// Finds pools and objects by id: ten buckets by |id| mod 10, each a chain through the objects
// themselves. The table never grows.
class ObjectIdIndex {
public:
    static constexpr int kBucketCount = 10;

    ObjectIdIndex() = default;
    ObjectIdIndex(const ObjectIdIndex&) = delete;
    ObjectIdIndex& operator=(const ObjectIdIndex&) = delete;

    // Puts the object at the head of its bucket's chain.
    void Insert(StoreObject& object);
    void Remove(int32_t id);
    StoreObject* Find(int32_t id) const;

private:
    static int BucketOf(int32_t id);

    std::array<StoreObject*, kBucketCount> buckets{};
};
