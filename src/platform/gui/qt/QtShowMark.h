#pragma once

#include <QtGlobal>

class QWidget;

namespace platform {

// Which show a top-level widget is, kept on the widget: the run that owns it (the address of
// its GuiShowOwner) and the number the host gave the show as it opened, so that an end asked
// for one owner reaches the shows that owner had begun, never a later owner's at that address.
struct ShowMark {
    quintptr owner = 0;  // 0: no show
    quint64 serial = 0;
};

void MarkShow(QWidget& widget, const ShowMark& mark);
// The widget's mark, else the nearest parent's (a chooser that a window opens belongs to the
// window's show); no owner when none has one.
ShowMark MarkOfShow(const QWidget& widget);

}  // namespace platform
