#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "foundation/TextString.h"
#include "language/FamilyState.h"
#include "system/NamedTree.h"

// The TREE state of a run: the named trees, the SET and RCLICK clauses gathered for the TREE
// ADD being run, and one queue of entry events for all trees, which TREE SHOW works off.
class TreeDefinition : public FamilyState {
public:
    // The tree of the name (compared trimmed and upper-cased); null when there is none.
    NamedTree* Find(const TextString& name) const;
    NamedTree& FindOrCreate(const TextString& name);
    // Deletes the tree with its entries and drops their queued events; a missing tree is no
    // error.
    void Remove(const TextString& name);

    // Appends an entry to the tree, with the pending SET and right-click items.
    TreeEntry& AddEntry(NamedTree& tree, TreeEntry::Settings settings);
    void AddSetItem(TreeSetItem item) { pendingSetItems.push_back(std::move(item)); }
    void AddRightClickItem(TreeRightClickItem item) {
        pendingRightClickItems.push_back(std::move(item));
    }

    void QueueEvent(TreeEntry& entry) { events.push_back(&entry); }
    // Takes the oldest event and gives its entry's procedure, with the entry's SET variables
    // assigned; null when there was none or it had none. Remembers whether it gave one.
    ScriptVariable* TakeEvent();
    // Whether the last TakeEvent gave a procedure: a procedure of the tree is running.
    bool IsInCallback() const { return inCallback; }

private:
    static TextString NormalName(const TextString& name);

    std::vector<std::unique_ptr<NamedTree>> trees;
    std::vector<TreeSetItem> pendingSetItems;
    std::vector<TreeRightClickItem> pendingRightClickItems;
    std::deque<TreeEntry*> events;
    bool inCallback = false;
};
