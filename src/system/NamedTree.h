#pragma once

#include <memory>
#include <vector>

#include "foundation/TextString.h"
#include "system/TreeEntry.h"

namespace platform {
class GuiHost;
class GuiShowOwner;
}  // namespace platform

// A tree of TREE statements: found by its name, trimmed of blanks and tabs and upper-cased.
class NamedTree {
public:
    explicit NamedTree(TextString name) : name(std::move(name)) {}

    TreeEntry& AddEntry(TreeDefinition& owner, TreeEntry::Settings settings);
    // Shows the tree in a window of the owner's run, centred, titled with the title or else the
    // name, and waits until it closes.
    void Show(platform::GuiHost& host, const platform::GuiShowOwner& owner);

    const TextString& GetName() const { return name; }
    void SetTitle(const TextString& text) { title = text; }
    const std::vector<std::unique_ptr<TreeEntry>>& GetEntries() const { return entries; }
    // Set by the window when an entry's event ended the show.
    bool picked = false;

private:
    TextString title;
    TextString name;
    std::vector<std::unique_ptr<TreeEntry>> entries;
};
