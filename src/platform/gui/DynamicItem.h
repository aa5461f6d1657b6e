#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One entry of a tree, list, combo or radio control: its text, its number (the level in a tree,
// the value number elsewhere), two flags (open and bold in a tree; the first is "selected" in a
// list box), the caller's object for it and its children.
class DynamicItem {
public:
    DynamicItem(std::string text, int32_t number, DynamicItem* parent)
        : text(std::move(text)), number(number), parent(parent) {}

    const std::string& GetText() const { return text; }
    int32_t GetNumber() const { return number; }
    DynamicItem* GetParent() const { return parent; }
    const std::vector<std::unique_ptr<DynamicItem>>& GetChildren() const { return children; }

    bool firstFlag = false;
    bool secondFlag = false;
    // Not owned.
    void* data = nullptr;

private:
    friend class DynamicItemList;

    std::string text;
    int32_t number;
    DynamicItem* parent;
    std::vector<std::unique_ptr<DynamicItem>> children;
};

}  // namespace platform
