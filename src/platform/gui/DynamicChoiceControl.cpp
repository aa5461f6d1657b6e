/*
 * Turns the index the host reports into a root item and keeps that item's number as the value.
 */
#include "platform/gui/DynamicChoiceControl.h"

namespace platform {

DynamicItem* DynamicChoiceControl::ItemAt(int32_t index) const {
    const auto& roots = items.GetRoots();
    if (index < 0 || static_cast<size_t>(index) >= roots.size()) {
        return nullptr;
    }
    return roots[static_cast<size_t>(index)].get();
}

void DynamicChoiceControl::ItemChosen(int32_t index) {
    // With three roots, -1 or 3 finds no item and the old number stays.
    if (const DynamicItem* item = ItemAt(index)) {
        number = item->GetNumber();
    }
}

}  // namespace platform
