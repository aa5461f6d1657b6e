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

void TreeWindow::ItemRightClicked(platform::DynamicItem& item) {
    TreeEntry* entry = EntryOf(item);
    if (entry == nullptr || GetHost() == nullptr) {
        return;
    }
    if (const TreeRightClickItem* chosen =
            entry->BuildRightClickMenu(*GetHost(), *GetShowOwner())) {
        Picked(entry->Queue(TreeEventKind::Menu, chosen->caption));
    }
}

void TreeWindow::Picked(bool queued) {
    if (queued) {
        picked = true;
        EndShow();
    }
}
