#pragma once

#include <QLayout>
#include <QSizeGrip>
#include <QWidget>
#include <string>
#include <vector>

// The widgets of the window that a layout of their parent does not place (they would sit on
// top of the others in its corner), as "parent class > widget class 'text or name'". Only the
// parents that have a layout are looked at, and widgets hidden on purpose are left out.
inline std::vector<std::string> UnplacedWidgets(const QWidget& window) {
    const auto placedIn = [](const auto& self, const QLayout* layout, const QWidget* widget) {
        if (layout->indexOf(widget) >= 0) {
            return true;
        }
        for (int index = 0; index < layout->count(); ++index) {
            const QLayout* inner = layout->itemAt(index)->layout();
            if (inner != nullptr && self(self, inner, widget)) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> unplaced;
    std::vector<const QWidget*> parents{&window};
    for (const QWidget* parent : window.findChildren<QWidget*>()) {
        parents.push_back(parent);
    }
    for (const QWidget* parent : parents) {
        const QLayout* layout = parent->layout();
        if (layout == nullptr) {
            continue;
        }
        for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const bool hiddenOnPurpose =
                child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
            // A dialog places its size grip in its corner itself.
            const bool sizeGrip = qobject_cast<const QSizeGrip*>(child) != nullptr;
            if (!child->isWindow() && !hiddenOnPurpose && !sizeGrip &&
                !placedIn(placedIn, layout, child)) {
                const QVariant text = child->property("text");
                unplaced.push_back(
                    std::string(parent->metaObject()->className()) + " > " +
                    child->metaObject()->className() + " '" +
                    (text.isValid() ? text.toString() : child->objectName()).toStdString() + "'");
            }
        }
    }
    return unplaced;
}
