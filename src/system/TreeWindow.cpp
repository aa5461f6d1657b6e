/*
 * Turns what the user does on a tree item into a queued procedure. The handlers find the TreeEntry
 * in the item's data pointer, ignore an item without one, and pass the event to Queue; Picked ends
 * the show when that succeeds. ItemMenu has to come before ItemMenuChosen, which looks the command
 * up in the kept menu.
 */
#include "system/TreeWindow.h"

#include "platform/gui/DynamicItem.h"
#include "system/TreeEntry.h"

namespace {

TreeEntry* EntryOf(const platform::DynamicItem& item) {
    return static_cast<TreeEntry*>(item.data);
}

}  // namespace

void TreeWindow::ItemClicked(platform::DynamicItem& item) {
    if (TreeEntry* entry = EntryOf(item)) {
        Picked(entry->Queue(TreeEventKind::Click, TextString()));
    }
}

void TreeWindow::ItemDoubleClicked(platform::DynamicItem& item) {
    if (TreeEntry* entry = EntryOf(item)) {
        Picked(entry->Queue(TreeEventKind::DoubleClick, TextString()));
    }
}

const platform::DynamicPopupMenu* TreeWindow::ItemMenu(platform::DynamicItem& item) {
    const TreeEntry* entry = EntryOf(item);
    // The window owns the menu because the caller receives just a bare pointer.
    menu = entry != nullptr ? entry->BuildRightClickMenu() : nullptr;
    return menu.get();
}

void TreeWindow::ItemMenuChosen(platform::DynamicItem& item, int32_t commandId) {
    TreeEntry* entry = EntryOf(item);
    if (entry == nullptr || menu == nullptr) {
        return;
    }
    if (const TreeRightClickItem* chosen = entry->RightClickItemOf(*menu, commandId)) {
        Picked(entry->Queue(TreeEventKind::Menu, chosen->caption));
    }
}

void TreeWindow::Picked(bool queued) {
    if (queued) {
        picked = true;
        EndShow();
    }
}
