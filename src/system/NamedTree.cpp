/*
 * Builds a tree from its entries and shows it in a window, blocking until that closes. Each show
 * clears the picked flag first, so a pick from an earlier show cannot linger.
 */
#include "system/NamedTree.h"

#include "platform/gui/DynamicItemList.h"
#include "platform/gui/DynamicTree.h"
#include "system/TreeWindow.h"

namespace {

constexpr int32_t kTreeWidth = 200;
constexpr int32_t kTreeHeight = 100;

}  // namespace

TreeEntry& NamedTree::AddEntry(TreeDefinition& owner, TreeEntry::Settings settings) {
    // The entry count before the insertion becomes the new entry's zero-based index. Entries are
    // held by pointer, so returned references survive the vector's growth.
    entries.push_back(
        std::make_unique<TreeEntry>(owner, *this, entries.size(), std::move(settings)));
    return *entries.back();
}

void NamedTree::Show(platform::GuiHost& host, const platform::GuiShowOwner& owner) {
    picked = false;
    TreeWindow window(picked);
    window.SetCentred();
    window.SetTitle((title.IsEmpty() ? name : title).GetText());
    platform::DynamicItemList items;
    for (const auto& entry : entries) {
        const TreeEntry::Settings& settings = entry->GetSettings();
        platform::DynamicItem& item = items.AddItem(settings.label.GetText(), settings.level);
        item.firstFlag = settings.open;
        item.secondFlag = settings.bold;
        item.data = entry.get();
    }
    window.AddTree(items, kTreeWidth, kTreeHeight, platform::DynamicTree::kFill);
    window.ShowAndWait(host, owner);
}
