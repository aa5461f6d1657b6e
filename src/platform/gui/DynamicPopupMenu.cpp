/*
 * Builds a tree of menu entries and finds an entry by its command id. Entries at every depth draw
 * their ids from the one counter of the popup menu, so an id is unique across all its sub-menus
 * and one search from the top finds it.
 */
#include "platform/gui/DynamicPopupMenu.h"

#include <cassert>

namespace platform {

DynamicMenuItem& DynamicPopupMenu::Add(std::unique_ptr<DynamicMenuItem> item) {
    item->commandId = TakeCommandId();
    item->owner = this;
    items.push_back(std::move(item));
    return *items.back();
}

const DynamicMenuItem* DynamicPopupMenu::Find(int32_t id) const {
    if (id == 0) {
        return nullptr;
    }
    for (const auto& item : items) {
        if (const DynamicMenuItem* found = item->Find(id)) {
            return found;
        }
    }
    return nullptr;
}

DynamicMenuItem& DynamicMenuItem::AddSubItem(std::unique_ptr<DynamicMenuItem> item) {
    // Only Add and AddSubItem set the owner, so a menu is built from the top down: an entry first
    // joins the menu, then takes its sub-items.
    assert(owner != nullptr);
    item->commandId = owner->TakeCommandId();
    item->owner = owner;
    subItems.push_back(std::move(item));
    return *subItems.back();
}

const DynamicMenuItem* DynamicMenuItem::Find(int32_t id) const {
    if (commandId == id) {
        return this;
    }
    for (const auto& item : subItems) {
        if (const DynamicMenuItem* found = item->Find(id)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace platform
