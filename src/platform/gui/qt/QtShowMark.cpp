/*
 * Stores a show's owner and serial as dynamic properties of its widget and finds them again by
 * walking up the parents.
 */
#include "platform/gui/qt/QtShowMark.h"

#include <QVariant>
#include <QWidget>

namespace platform {

namespace {

constexpr const char* kOwnerProperty = "frelkShowOwner";
constexpr const char* kSerialProperty = "frelkShowSerial";

}  // namespace

void MarkShow(QWidget& widget, const ShowMark& mark) {
    widget.setProperty(kOwnerProperty, QVariant::fromValue(mark.owner));
    widget.setProperty(kSerialProperty, QVariant::fromValue(mark.serial));
}

ShowMark MarkOfShow(const QWidget& widget) {
    for (const QWidget* shown = &widget; shown != nullptr; shown = shown->parentWidget()) {
        const QVariant owner = shown->property(kOwnerProperty);
        // A widget that was never marked yields an invalid variant, so the walk goes on to its
        // parent.
        if (owner.isValid()) {
            return {owner.value<quintptr>(), shown->property(kSerialProperty).value<quint64>()};
        }
    }
    return {};
}

}  // namespace platform
