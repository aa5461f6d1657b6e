#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/DynamicItem.h"

namespace platform {

// The items of a tree, list, combo or radio control. Items added with levels form a tree: the
// parent of a new item is the nearest item, walking up from the last one added, whose number is
// below the level, and the item's number becomes the parent's + 1 (a root's is 0).
class DynamicItemList {
public:
    DynamicItem& AddItem(std::string text, int32_t level);
    // Appends a root item with the value number, for the list, combo and radio controls.
    DynamicItem& AddValue(std::string text, int32_t number);
    // The first root item with the number; null when there is none.
    DynamicItem* FindByNumber(int32_t number) const;
    // The first root item with exactly this text; null when there is none.
    DynamicItem* FindByText(std::string_view text) const;

    const std::vector<std::unique_ptr<DynamicItem>>& GetRoots() const { return roots; }
    bool IsEmpty() const { return roots.empty(); }

private:
    std::vector<std::unique_ptr<DynamicItem>> roots;
    DynamicItem* lastAdded = nullptr;
};

}  // namespace platform
