/*
 * Turns a user's action on a tree entry into a procedure to run later. Queue stores the matching
 * procedure in the entry and puts the entry in the owner's queue; TreeDefinition::TakeEvent then
 * collects it through TakePendingProcedure. For menus, BuildRightClickMenu and RightClickItemOf
 * rely on menu entries and right-click items having the same order.
 */
#include "system/TreeEntry.h"

#include "language/ScriptVariable.h"
#include "platform/gui/DynamicPopupMenu.h"
#include "system/NamedTree.h"
#include "system/TreeDefinition.h"

TreeEntry::TreeEntry(TreeDefinition& owner, NamedTree& tree, size_t index, Settings settings)
    : owner(owner), tree(tree), index(index), settings(std::move(settings)) {}

ScriptVariable* TreeEntry::ProcedureFor(TreeEventKind kind, const TextString& caption) const {
    switch (kind) {
        case TreeEventKind::Click:
            return settings.clickProcedure;
        case TreeEventKind::DoubleClick:
            return settings.doubleClickProcedure;
        case TreeEventKind::Menu:
            break;
    }
    // Just menu events get here; of items with equal captions the first wins.
    for (const TreeRightClickItem& item : rightClickItems) {
        if (item.caption.IsEqual(caption.GetText())) {
            return item.procedure;
        }
    }
    return nullptr;
}

bool TreeEntry::Queue(TreeEventKind kind, const TextString& caption, bool nested) {
    pendingProcedure = ProcedureFor(kind, caption);
    if (pendingProcedure == nullptr) {
        return false;
    }
    owner.QueueEvent(*this);
    if (settings.recursive && !nested) {
        const auto& entries = tree.GetEntries();
        // Entries lie in one flat list, so those below follow directly with higher levels. From a
        // level 1 entry followed by levels 2, 3, 1 and 2, the first two are queued and the second
        // 1 ends the walk. The walk already covers deeper levels, so nested calls must not start
        // their own, or the level 3 entry could be queued twice.
        for (size_t below = index + 1;
             below < entries.size() && entries[below]->settings.level > settings.level; ++below) {
            entries[below]->Queue(kind, caption, true);
        }
    }
    return true;
}

std::unique_ptr<platform::DynamicPopupMenu> TreeEntry::BuildRightClickMenu() const {
    if (rightClickItems.empty()) {
        return nullptr;
    }
    auto menu = std::make_unique<platform::DynamicPopupMenu>();
    for (const TreeRightClickItem& item : rightClickItems) {
        menu->Add(std::make_unique<platform::DynamicMenuItem>(item.caption.GetText()));
    }
    return menu;
}

const TreeRightClickItem* TreeEntry::RightClickItemOf(const platform::DynamicPopupMenu& menu,
                                                      int32_t commandId) const {
    const platform::DynamicMenuItem* chosen = menu.Find(commandId);
    const auto& items = menu.GetItems();
    // The chosen entry's position gives the item, so the menu must come from this entry's
    // BuildRightClickMenu with no items added since.
    for (size_t position = 0; position < items.size() && position < rightClickItems.size();
         ++position) {
        if (items[position].get() == chosen) {
            return &rightClickItems[position];
        }
    }
    return nullptr;
}

ScriptVariable* TreeEntry::TakePendingProcedure() {
    ScriptVariable* procedure = pendingProcedure;
    pendingProcedure = nullptr;
    if (procedure != nullptr) {
        // Assigned when the event is taken, not when it is queued, so that procedures of other
        // entries run in between cannot leave their values behind.
        for (const TreeSetItem& item : setItems) {
            item.variable->SetText(item.value);
        }
    }
    return procedure;
}
