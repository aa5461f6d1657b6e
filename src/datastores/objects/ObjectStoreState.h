#pragma once

#include "datastores/objects/ObjectStore.h"
#include "language/FamilyState.h"

// The run's object store, shared by every statement family that keeps objects.
class ObjectStoreState : public FamilyState {
public:
    ObjectStore& GetStore() { return store; }

private:
    ObjectStore store;
};
