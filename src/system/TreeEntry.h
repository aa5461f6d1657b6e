#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TextString.h"
#include "system/TreeRightClickItem.h"
#include "system/TreeSetItem.h"

class NamedTree;
class ScriptVariable;
class TreeDefinition;

namespace platform {
class DynamicPopupMenu;
}  // namespace platform

// What the user did to an entry of a shown tree.
enum class TreeEventKind { Click, DoubleClick, Menu };

// One entry of a named tree: its label and level, how it is shown, and the procedures its
// click, double click and right-click menu call, with the variables set before each call.
class TreeEntry {
public:
    struct Settings {
        TextString label;
        int32_t level = 0;
        bool open = false;
        bool bold = false;
        bool recursive = false;
        ScriptVariable* clickProcedure = nullptr;
        ScriptVariable* doubleClickProcedure = nullptr;
    };

    TreeEntry(TreeDefinition& owner, NamedTree& tree, size_t index, Settings settings);

    void AddSetItem(TreeSetItem item) { setItems.push_back(std::move(item)); }
    void AddRightClickItem(TreeRightClickItem item) { rightClickItems.push_back(std::move(item)); }

    // Queues the entry's procedure of the kind (for a menu choice, of the right-click item with
    // exactly the caption); false when it has none. A recursive entry passes the event on to
    // the entries below it, down to the next of its level or lower (nested calls do not look at
    // their own recursive flag).
    bool Queue(TreeEventKind kind, const TextString& caption, bool nested = false);
    // The right-click menu, an entry per right-click item in their order; null when the entry
    // has none.
    std::unique_ptr<platform::DynamicPopupMenu> BuildRightClickMenu() const;
    // The right-click item of the menu's entry with the command id; null for none.
    const TreeRightClickItem* RightClickItemOf(const platform::DynamicPopupMenu& menu,
                                               int32_t commandId) const;
    // Hands out the procedure of the event last queued, and forgets it; with one, the SET
    // variables are assigned first.
    ScriptVariable* TakePendingProcedure();

    const Settings& GetSettings() const { return settings; }
    const NamedTree& GetTree() const { return tree; }

private:
    ScriptVariable* ProcedureFor(TreeEventKind kind, const TextString& caption) const;

    TreeDefinition& owner;
    NamedTree& tree;
    size_t index;
    Settings settings;
    ScriptVariable* pendingProcedure = nullptr;
    std::vector<TreeSetItem> setItems;
    std::vector<TreeRightClickItem> rightClickItems;
};
