#pragma once

#include <cstdint>
#include <functional>

class QMenu;
class QWidget;

namespace platform {

class DynamicPopupMenu;
class GuiObserver;

// Called with the command id of the entry chosen in an item's menu.
using MenuChosen = std::function<void(int32_t commandId)>;

// Opens the menu at the cursor over the parent window and returns at once, without a loop of
// its own: the menu belongs to the parent's show and goes with the parent. `chosen` is called
// for an entry the user chooses; the menu deletes itself once it has closed, and the observer
// is told of it while it is up.
QMenu* OpenItemMenu(QWidget& parent, const DynamicPopupMenu& menu, GuiObserver* observer,
                    MenuChosen chosen);

}  // namespace platform
