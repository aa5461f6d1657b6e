/*
 * Builds a QMenu from a DynamicPopupMenu's items, pops it up at the cursor and returns while it is
 * still open. Each entry's command id travels in its action's data, so the triggered signal alone
 * is enough to tell the `chosen` callback what was picked. An observer is told from a zero timer,
 * which runs only once control is back in the event loop, and gets a probe that finds entries by
 * caption.
 */
#include "platform/gui/qt/QtItemMenu.h"

#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/DynamicPopupMenu.h"
#include "platform/gui/GuiObserver.h"

namespace platform {

namespace {

// Adds the items to the menu, each action carrying its command id.
void AppendItems(QMenu& menu, const std::vector<std::unique_ptr<DynamicMenuItem>>& items) {
    for (const auto& item : items) {
        const QString caption = QString::fromUtf8(item->GetShownCaption().c_str());
        if (item->GetSubItems().empty()) {
            QAction* action = menu.addAction(caption);
            action->setData(QVariant::fromValue(item->GetCommandId()));
            action->setEnabled(!item->disabled);
        } else {
            QMenu* sub = menu.addMenu(caption);
            AppendItems(*sub, item->GetSubItems());
            sub->setEnabled(!item->disabled);
        }
    }
}

// Searches depth first and returns the first entry with the caption; a submenu's own title is
// never matched, only what it holds.
QAction* FindAction(QMenu& menu, const QString& caption) {
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr) {
            if (QAction* found = FindAction(*action->menu(), caption)) {
                return found;
            }
        } else if (action->text() == caption) {
            return action;
        }
    }
    return nullptr;
}

class QtMenuProbe final : public GuiMenuProbe {
public:
    explicit QtMenuProbe(QMenu& menu) : menu(menu) {}

    bool Choose(const char* caption) override {
        QAction* action = FindAction(menu, QString::fromUtf8(caption));
        if (action == nullptr || !action->isEnabled()) {
            return false;
        }
        // Triggering the action leaves the popup on the screen, so the menu is closed by hand,
        // which also leads to its deletion.
        action->trigger();
        menu.close();
        return true;
    }
    void Dismiss() override { menu.close(); }

private:
    QMenu& menu;
};

}  // namespace

QMenu* OpenItemMenu(QWidget& parent, const DynamicPopupMenu& menu, GuiObserver* observer,
                    MenuChosen chosen) {
    auto* shown = new QMenu(&parent);
    AppendItems(*shown, menu.GetItems());
    QObject::connect(
        shown, &QMenu::triggered, shown,
        [chosen = std::move(chosen)](QAction* action) { chosen(action->data().value<int32_t>()); });
    // A chosen entry hides the menu before it triggers; the deletion comes after both.
    QObject::connect(shown, &QMenu::aboutToHide, shown, [shown] { shown->deleteLater(); });
    // With `shown` as the timer's context, the call is dropped if the menu is deleted first.
    if (observer != nullptr) {
        // Only a menu still up is told of: its window may have ended first.
        QTimer::singleShot(0, shown, [observer, shown] {
            if (shown->isVisible()) {
                QtMenuProbe probe(*shown);
                observer->MenuShown(probe);
            }
        });
    }
    shown->popup(QCursor::pos());
    return shown;
}

}  // namespace platform
