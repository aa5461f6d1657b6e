#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/TextString.h"

class StoreObject;

// Serves repeated finds of exact field values in one subtree: for every line of the named field,
// the objects of the subtree that hold it, each once, in the order of a depth-first walk from
// the root (parent before children). It is built on the second find of the same root and field
// without a change of the store in between, so that a single find, or finds with changes in
// between, cost no more than their walk; any change of the store (its index's revision) drops it.
// The keys point into the lines of the objects, which stay as they are while the revision holds.
class FieldValueIndex {
public:
    using Objects = std::vector<const StoreObject*>;

    // The index of the root's subtree for the field (name without regard to case) at this
    // revision of the store, or null when the caller should walk the subtree itself.
    const FieldValueIndex* Use(const StoreObject& root, const char* fieldName, uint64_t revision);
    // The objects whose field has a line equal to the value (as TextString::IsEqual with case);
    // null when none has.
    const Objects* Find(const char* value) const;

private:
    void Build(const StoreObject& root);

    const StoreObject* indexedRoot = nullptr;
    TextString indexedField;
    uint64_t indexedRevision = 0;
    bool asked = false;
    bool built = false;
    std::unordered_map<std::string_view, Objects> objectsByValue;
};
