/*
 * Looks masks up by their normalized name in a linear walk, adds one on a miss in Get, and removes
 * one by its address in Delete.
 */
#include "documents/templates/MaskTemplates.h"

#include <memory>

#include "documents/templates/Mask.h"

Mask* MaskTemplates::Find(const TextString& name) const {
    TextString key(name);
    Mask::NormalizeName(key);
    for (ListItem* item = masks.GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* mask = static_cast<Mask*>(item);
        if (mask->GetName().IsEqual(key)) {
            return mask;
        }
    }
    return nullptr;
}

Mask& MaskTemplates::Get(const TextString& name) {
    if (Mask* mask = Find(name)) {
        return *mask;
    }
    // Find normalizes only its own copy, so the name is normalized again before it is stored.
    TextString key(name);
    Mask::NormalizeName(key);
    return *masks.AppendItem(std::make_unique<Mask>(key));
}

void MaskTemplates::Delete(Mask& mask) {
    (void)masks.Remove(&mask);
}
