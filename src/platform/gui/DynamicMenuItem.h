#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class DynamicPopupMenu;

// An entry of a popup menu; one with sub-items opens a sub-menu, shown with its caption and
// "...".
class DynamicMenuItem {
public:
    explicit DynamicMenuItem(std::string caption) : caption(std::move(caption)) {}

    // Appends a sub-item with the next command id of the owner menu; the item must belong to a
    // menu already.
    DynamicMenuItem& AddSubItem(std::unique_ptr<DynamicMenuItem> item);
    // The item or sub-item with the command id, depth first; null when there is none.
    const DynamicMenuItem* Find(int32_t id) const;
    // The caption as the menu shows it.
    std::string GetShownCaption() const { return subItems.empty() ? caption : caption + "..."; }

    const std::string& GetCaption() const { return caption; }
    int32_t GetCommandId() const { return commandId; }
    const std::vector<std::unique_ptr<DynamicMenuItem>>& GetSubItems() const { return subItems; }

    bool disabled = false;

private:
    friend class DynamicPopupMenu;

    std::string caption;
    int32_t commandId = 0;
    DynamicPopupMenu* owner = nullptr;
    std::vector<std::unique_ptr<DynamicMenuItem>> subItems;
};

}  // namespace platform
