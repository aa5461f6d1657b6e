#pragma once

#include <memory>

#include "platform/gui/DynamicPopupMenu.h"
#include "platform/gui/DynamicWindow.h"

// The window of TREE SHOW: a click, double click or menu choice on an entry with a procedure
// for it queues the procedure (see TreeEntry::Queue) and ends the show.
class TreeWindow final : public platform::DynamicWindow {
public:
    explicit TreeWindow(bool& picked) : picked(picked) {}

    void ItemClicked(platform::DynamicItem& item) override;
    const platform::DynamicPopupMenu* ItemMenu(platform::DynamicItem& item) override;
    void ItemMenuChosen(platform::DynamicItem& item, int32_t commandId) override;
    void ItemDoubleClicked(platform::DynamicItem& item) override;

private:
    void Picked(bool queued);

    bool& picked;
    // The menu of the entry right-clicked last.
    std::unique_ptr<platform::DynamicPopupMenu> menu;
};
