#pragma once

#include "datastores/objects/ObjectStore.h"

// Holds the store's lock for as long as it lives.
class ObjectStoreLock {
public:
    explicit ObjectStoreLock(ObjectStore& store) : store(store) { store.Lock(); }
    ~ObjectStoreLock() { store.Unlock(); }
    ObjectStoreLock(const ObjectStoreLock&) = delete;
    ObjectStoreLock& operator=(const ObjectStoreLock&) = delete;

private:
    ObjectStore& store;
};
