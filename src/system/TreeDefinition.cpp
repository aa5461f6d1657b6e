/*
 * Keeps the named trees and the queue of their entry events. AddEntry hands the gathered SET and
 * right-click items to the new entry, and TakeEvent later takes queued entries oldest first and
 * asks each for its procedure. The queue holds plain pointers into the trees, so a tree's events
 * must go before the tree does.
 */
#include "system/TreeDefinition.h"

#include <algorithm>

TextString TreeDefinition::NormalName(const TextString& name) {
    TextString normal(name);
    normal.Trim();
    normal.MakeUpper();
    return normal;
}

NamedTree* TreeDefinition::Find(const TextString& name) const {
    const TextString normal = NormalName(name);
    for (const auto& tree : trees) {
        if (tree->GetName().IsEqual(normal.GetText())) {
            return tree.get();
        }
    }
    return nullptr;
}

NamedTree& TreeDefinition::FindOrCreate(const TextString& name) {
    if (NamedTree* tree = Find(name)) {
        return *tree;
    }
    // Stored in normal form, because Find compares with that form: " main " is kept as "MAIN".
    trees.push_back(std::make_unique<NamedTree>(NormalName(name)));
    return *trees.back();
}

void TreeDefinition::Remove(const TextString& name) {
    const NamedTree* tree = Find(name);
    if (tree == nullptr) {
        return;
    }
    // Must come before the tree is deleted, as the test reads each queued entry.
    std::erase_if(events, [tree](const TreeEntry* entry) { return &entry->GetTree() == tree; });
    std::erase_if(trees, [tree](const auto& candidate) { return candidate.get() == tree; });
}

TreeEntry& TreeDefinition::AddEntry(NamedTree& tree, TreeEntry::Settings settings) {
    TreeEntry& entry = tree.AddEntry(*this, std::move(settings));
    for (TreeSetItem& item : pendingSetItems) {
        entry.AddSetItem(std::move(item));
    }
    // The items were moved out; clearing lets the next entry start with none.
    pendingSetItems.clear();
    for (TreeRightClickItem& item : pendingRightClickItems) {
        entry.AddRightClickItem(std::move(item));
    }
    pendingRightClickItems.clear();
    return entry;
}

ScriptVariable* TreeDefinition::TakeEvent() {
    ScriptVariable* procedure = nullptr;
    if (!events.empty()) {
        TreeEntry* entry = events.front();
        events.pop_front();
        procedure = entry->TakePendingProcedure();
    }
    // An empty queue or an entry without a procedure also ends the callback state.
    inCallback = procedure != nullptr;
    return procedure;
}
