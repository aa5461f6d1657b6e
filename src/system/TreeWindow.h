#pragma once

#include "platform/gui/DynamicWindow.h"

// The window of TREE SHOW: a click, double click or menu choice on an entry with a procedure
// for it queues the procedure (see TreeEntry::Queue) and ends the show.
class TreeWindow final : public platform::DynamicWindow {
public:
    explicit TreeWindow(bool& picked) : picked(picked) {}

    void ItemClicked(platform::DynamicItem& item) override;
    void ItemRightClicked(platform::DynamicItem& item) override;
    void ItemDoubleClicked(platform::DynamicItem& item) override;

private:
    void Picked(bool queued);

    bool& picked;
};
