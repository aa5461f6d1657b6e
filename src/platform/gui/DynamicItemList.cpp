/*
 * Builds a tree from items added in display order, or a flat list of numbered values; both kinds
 * of search look at the root items only.
 */
#include "platform/gui/DynamicItemList.h"

namespace platform {

DynamicItem& DynamicItemList::AddItem(std::string text, int32_t level) {
    DynamicItem* parent = lastAdded;
    // Climbs to the nearest item of a lower level: after levels 0, 1, 2, a new level 1 goes below
    // the 0.
    while (parent != nullptr && parent->GetNumber() >= level) {
        parent = parent->GetParent();
    }
    // A skipped level is closed up: level 5 right after a root gets number 1.
    const int32_t number = parent != nullptr ? parent->GetNumber() + 1 : 0;
    auto item = std::make_unique<DynamicItem>(std::move(text), number, parent);
    // Taken before the move below empties the pointer.
    lastAdded = item.get();
    (parent != nullptr ? parent->children : roots).push_back(std::move(item));
    return *lastAdded;
}

DynamicItem& DynamicItemList::AddValue(std::string text, int32_t number) {
    roots.push_back(std::make_unique<DynamicItem>(std::move(text), number, nullptr));
    lastAdded = roots.back().get();
    return *lastAdded;
}

DynamicItem* DynamicItemList::FindByNumber(int32_t number) const {
    // Among duplicates the first one added is found.
    for (const auto& item : roots) {
        if (item->GetNumber() == number) {
            return item.get();
        }
    }
    return nullptr;
}

DynamicItem* DynamicItemList::FindByText(std::string_view text) const {
    for (const auto& item : roots) {
        if (item->GetText() == text) {
            return item.get();
        }
    }
    return nullptr;
}

}  // namespace platform
