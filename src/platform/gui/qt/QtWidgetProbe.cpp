/*
 * Drives a shown top-level widget much as a user would and reads back what it displays. The
 * actions find their target by caption, item text, index or position, then call the widget's own
 * methods or send it synthetic events, so its handlers run before the action returns. The queries
 * read the live widgets or a fresh grab of the window. A lookup by caption, text or index that
 * fails gives false. Indexes refer to `controls`, except in TypeText, which counts text fields
 * only.
 */
#include "platform/gui/qt/QtWidgetProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTreeWidget>
#include <utility>

#include "platform/gui/GuiHost.h"

namespace platform {

namespace {

// Drops every ampersand, the mark of a keyboard mnemonic: "&Open" is compared as "Open".
QString ButtonText(const QAbstractButton& button) {
    QString text = button.text();
    return text.remove(QLatin1Char('&'));
}

// Searches column 0 of each tree at all depths, collapsed branches included. `tree` is written
// only when an item is found.
QTreeWidgetItem* FindItem(QWidget& top, const QString& text, QTreeWidget*& tree) {
    for (QTreeWidget* candidate : top.findChildren<QTreeWidget*>()) {
        const QList<QTreeWidgetItem*> found =
            candidate->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) {
            tree = candidate;
            return found.first();
        }
    }
    return nullptr;
}

QListWidgetItem* FindListItem(QWidget& top, const QString& text) {
    for (QListWidget* list : top.findChildren<QListWidget*>()) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        if (!found.isEmpty()) {
            return found.first();
        }
    }
    return nullptr;
}

void SendMouse(QWidget& target, QEvent::Type type, Qt::MouseButton button, const QPoint& at) {
    // `held` is the state after the event, as Qt defines it: the release of the only button leaves
    // none down, a press or double click leaves it down.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, at, target.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

void WriteRect(const QRect& rect, int32_t geometry[4]) {
    geometry[0] = rect.x();
    geometry[1] = rect.y();
    geometry[2] = rect.width();
    geometry[3] = rect.height();
}

// The value a control's widget shows; see GuiWindowProbe::ControlShows.
QString ShownValue(const QWidget& control) {
    // The order of the tests matters: an editable combo box holds a line edit of its own, so it
    // must be recognised before the search for a child QLineEdit further down.
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        return label->text();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&control)) {
        return combo->currentText();
    }
    if (const auto* tree = qobject_cast<const QTreeWidget*>(&control)) {
        return tree->currentItem() != nullptr ? tree->currentItem()->text(0) : QString();
    }
    if (const auto* list = qobject_cast<const QListWidget*>(&control)) {
        QStringList selected;
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->isSelected()) {
                selected.append(list->item(row)->text());
            }
        }
        // Rows come in list order, not in the order of selection: rows 0 and 2 selected of a, b, c
        // give "a|c", and no selection gives an empty string.
        return selected.join('|');
    }
    if (const auto* lines = qobject_cast<const QPlainTextEdit*>(&control)) {
        return lines->toPlainText();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        return button->isChecked() ? ButtonText(*button) : QString();
    }
    // A file field's row holds its edit; a radio group's widget its buttons.
    const auto* line = qobject_cast<const QLineEdit*>(&control);
    if (line == nullptr) {
        line = control.findChild<QLineEdit*>();
    }
    if (line != nullptr) {
        // displayText gives what is drawn: a password field yields its mask characters, not the
        // text.
        return line->displayText();
    }
    for (const QAbstractButton* button : control.findChildren<QAbstractButton*>()) {
        if (button->isChecked()) {
            return ButtonText(*button);
        }
    }
    return QString();
}

// The key's code and the text it types.
std::pair<int, QString> KeyAndText(GuiKey key) {
    switch (key) {
        case GuiKey::Tab:
            return {Qt::Key_Tab, QStringLiteral("\t")};
        case GuiKey::Enter:
            return {Qt::Key_Return, QStringLiteral("\r")};
        case GuiKey::Down:
            return {Qt::Key_Down, QString()};
    }
    return {Qt::Key_unknown, QString()};
}

}  // namespace

bool QtWidgetProbe::SaveScreenshot(const char* path) {
    return top.grab().save(QString::fromUtf8(path), "PNG");
}

// Returns true once the choice was handed over, even if the chooser then refuses it and stays
// open. The cast to QDialog below reaches a public accept; being virtual, it still runs the file
// dialog's own.
bool QtWidgetProbe::ChooseFile(const char* path) {
    auto* chooser = qobject_cast<QFileDialog*>(&top);
    if (chooser == nullptr) {
        return false;
    }
    const QString chosen = QString::fromUtf8(path);
    chooser->selectFile(chosen);
    // The name box of a chooser that has the focus keeps its text through selectFile; the path
    // goes there as a user types it.
    if (auto* name = chooser->findChild<QLineEdit*>("fileNameEdit")) {
        name->setText(chosen);
    }
    // As its OK button does; the chooser checks the choice first.
    static_cast<QDialog*>(chooser)->accept();
    return true;
}

bool QtWidgetProbe::ChooserSelects(const char* path) const {
    const auto* chooser = qobject_cast<const QFileDialog*>(&top);
    // The comparison is with the whole list, so a second selected file gives false, and the path
    // must be absolute, as selectedFiles returns it.
    return chooser != nullptr && chooser->selectedFiles() == QStringList{QString::fromUtf8(path)};
}

bool QtWidgetProbe::OffersFileTypes(const char* types) const {
    // The type list of Qt's own file dialog, which the choosers use.
    const auto* chooser = qobject_cast<const QFileDialog*>(&top);
    const auto* list = chooser ? chooser->findChild<QComboBox*>("fileTypeCombo") : nullptr;
    if (list == nullptr) {
        return false;
    }
    // The entries must match completely and in order: with "Text (*.txt)" and "All (*.*)" offered,
    // the expected string is "Text (*.txt)|All (*.*)".
    QStringList offered;
    for (int index = 0; index < list->count(); ++index) {
        offered.append(list->itemText(index));
    }
    return offered.join('|') == QString::fromUtf8(types);
}

bool QtWidgetProbe::ClickButton(const char* caption) {
    const QString wanted = QString::fromUtf8(caption);
    for (QAbstractButton* button : top.findChildren<QAbstractButton*>()) {
        // Only what a user could click: enabled, shown and given room on the screen.
        if (button->isEnabled() && button->isVisible() && !button->size().isEmpty() &&
            ButtonText(*button) == wanted) {
            button->click();
            return true;
        }
    }
    return false;
}

bool QtWidgetProbe::ClickItem(const char* text, GuiClick click) {
    const QString wanted = QString::fromUtf8(text);
    QAbstractItemView* view = nullptr;
    QRect place;
    QTreeWidget* tree = nullptr;
    if (QTreeWidgetItem* item = FindItem(top, wanted, tree)) {
        // Scrolling comes first, since visualItemRect is measured in the viewport at its current
        // position and an item out of view has no visible point to click.
        tree->scrollToItem(item);
        view = tree;
        place = tree->visualItemRect(item);
    } else if (QListWidgetItem* entry = FindListItem(top, wanted)) {
        entry->listWidget()->scrollToItem(entry);
        view = entry->listWidget();
        place = view->visualRect(entry->listWidget()->indexFromItem(entry));
    } else {
        return false;
    }
    // Item views take their mouse events on the viewport, and `place` is already in its
    // coordinates.
    QWidget& viewport = *view->viewport();
    const QPoint at = place.center();
    if (click == GuiClick::Right) {
        // As the platform delivers it: the press, the menu request, the release.
        SendMouse(viewport, QEvent::MouseButtonPress, Qt::RightButton, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport.mapToGlobal(at));
        QApplication::sendEvent(&viewport, &event);
        SendMouse(viewport, QEvent::MouseButtonRelease, Qt::RightButton, at);
        return true;
    }
    SendMouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, at);
    SendMouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, at);
    // The double click follows a full single click, the sequence a real mouse produces: press,
    // release, double click, release.
    if (click == GuiClick::Double) {
        SendMouse(viewport, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
        SendMouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, at);
    }
    return true;
}

bool QtWidgetProbe::TypeText(int32_t index, const char* text) {
    int32_t edits = 0;
    for (QWidget* control : controls) {
        auto* line = qobject_cast<QLineEdit*>(control);
        auto* lines = qobject_cast<QPlainTextEdit*>(control);
        auto* combo = qobject_cast<QComboBox*>(control);
        if (combo != nullptr && !combo->isEditable()) {
            combo = nullptr;
        }
        // The counter moves only for controls that take text, because the left side ends the test
        // early for the rest. With a label, an edit, a button and another edit, index 1 reaches
        // the second edit: the first compares 0 with 1 and raises the count to 1. A negative index
        // matches nothing.
        if ((line == nullptr && lines == nullptr && combo == nullptr) || edits++ != index) {
            continue;
        }
        if (line != nullptr) {
            line->setText(QString::fromUtf8(text));
        } else if (lines != nullptr) {
            lines->setPlainText(QString::fromUtf8(text));
        } else {
            combo->setEditText(QString::fromUtf8(text));
        }
        return true;
    }
    return false;
}

// `controlIndex` counts every control, unlike TypeText's index.
bool QtWidgetProbe::SelectItem(int32_t controlIndex, const char* text) {
    if (controlIndex < 0 || static_cast<size_t>(controlIndex) >= controls.size()) {
        return false;
    }
    QWidget* control = controls[static_cast<size_t>(controlIndex)];
    const QString wanted = QString::fromUtf8(text);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const int index = combo->findText(wanted, Qt::MatchExactly);
        if (index >= 0) {
            combo->setCurrentIndex(index);
        }
        return index >= 0;
    }
    if (auto* list = qobject_cast<QListWidget*>(control)) {
        const QList<QListWidgetItem*> found = list->findItems(wanted, Qt::MatchExactly);
        if (!found.isEmpty()) {
            found.first()->setSelected(true);
        }
        return !found.isEmpty();
    }
    return false;
}

// A label need only contain the text; the title, a button caption or a tree item must equal it.
// Hidden widgets count too, and the entries of lists and text fields are not searched.
bool QtWidgetProbe::ShowsText(const char* text) const {
    const QString wanted = QString::fromUtf8(text);
    if (top.windowTitle() == wanted) {
        return true;
    }
    for (const QLabel* label : top.findChildren<QLabel*>()) {
        if (label->text().contains(wanted)) {
            return true;
        }
    }
    for (const QAbstractButton* button : top.findChildren<QAbstractButton*>()) {
        if (ButtonText(*button) == wanted) {
            return true;
        }
    }
    QTreeWidget* tree = nullptr;
    return FindItem(top, wanted, tree) != nullptr;
}

bool QtWidgetProbe::GetControlGeometry(int32_t index, int32_t geometry[4]) const {
    if (index < 0 || static_cast<size_t>(index) >= controls.size()) {
        return false;
    }
    WriteRect(controls[static_cast<size_t>(index)]->geometry(), geometry);
    return true;
}

bool QtWidgetProbe::GetMessageIcon(GuiMessageIcon& icon) const {
    const auto* box = qobject_cast<const QMessageBox*>(&top);
    if (box == nullptr) {
        return false;
    }
    switch (box->icon()) {
        case QMessageBox::Critical:
            icon = GuiMessageIcon::Error;
            return true;
        case QMessageBox::Warning:
            icon = GuiMessageIcon::Exclamation;
            return true;
        case QMessageBox::Information:
            icon = GuiMessageIcon::Information;
            return true;
        default:
            return false;
    }
}

void QtWidgetProbe::Resize(int32_t width, int32_t height) {
    top.resize(width, height);
}

bool QtWidgetProbe::ControlShows(int32_t index, const char* text) const {
    if (index < 0 || static_cast<size_t>(index) >= controls.size()) {
        return false;
    }
    return ShownValue(*controls[static_cast<size_t>(index)]) == QString::fromUtf8(text);
}

void QtWidgetProbe::GetWindowGeometry(int32_t window[4], int32_t screen[4]) const {
    // geometry leaves out the window's frame, and availableGeometry leaves out space the desktop
    // reserves, such as a task bar.
    WriteRect(top.geometry(), window);
    WriteRect(top.screen()->availableGeometry(), screen);
}

void QtWidgetProbe::PressKey(GuiKey key, bool shift) {
    // Widgets take keys as typed only in the active window; the platform activates a window
    // shown a moment ago once its events are handled.
    if (!top.isActiveWindow()) {
        top.activateWindow();
        QApplication::processEvents();
    }
    // focusWidget names the child that holds the focus within this window, even while the window
    // is not active; with none, the key goes to the window itself.
    QWidget* focused = top.focusWidget();
    QWidget& target = focused != nullptr ? *focused : top;
    const auto [code, typed] = KeyAndText(key);
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, code, modifiers, typed);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, typed);
    QApplication::sendEvent(&target, &release);
}

int32_t QtWidgetProbe::FocusedControl() const {
    const QWidget* focused = top.focusWidget();
    for (size_t index = 0; focused != nullptr && index < controls.size(); ++index) {
        // A control made of several widgets, such as a file field's row, counts as focused when a
        // widget inside it has the focus.
        if (controls[index] == focused || controls[index]->isAncestorOf(focused)) {
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

void QtWidgetProbe::ClickAt(int32_t x, int32_t y) {
    QWidget* child = top.childAt(x, y);
    QWidget& target = child != nullptr ? *child : top;
    // Positions in the event are the target's own: a click at 50,40 on a child placed at 30,30
    // arrives as 20,10.
    const QPoint at = target.mapFrom(&top, QPoint(x, y));
    SendMouse(target, QEvent::MouseButtonPress, Qt::LeftButton, at);
    SendMouse(target, QEvent::MouseButtonRelease, Qt::LeftButton, at);
}

bool QtWidgetProbe::ReadPixel(int32_t x, int32_t y, uint32_t& rgb) const {
    const QImage shown = top.grab().toImage();
    if (!shown.valid(x, y)) {
        return false;
    }
    // The mask drops the alpha byte: 0xFF102030 becomes 0x102030.
    rgb = shown.pixel(x, y) & 0xFFFFFFu;
    return true;
}

int32_t QtWidgetProbe::CountDarkPixels(int32_t x, int32_t y, int32_t width, int32_t height) const {
    constexpr int kDark = 0x60;
    const QImage shown = top.grab().toImage();
    // Clipping keeps pixel() within the image: in an image 100 pixels wide, x 90 and width 20
    // leave columns 90 to 99. QRect's right and bottom are the last pixels inside, hence the <= in
    // the loops, and an empty area gives 0.
    const QRect area = QRect(x, y, width, height).intersected(shown.rect());
    int32_t dark = 0;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        for (int column = area.left(); column <= area.right(); ++column) {
            const QRgb pixel = shown.pixel(column, row);
            // All three channels must lie below 0x60, so 0x5F5F5F counts and a pure red, 0xFF0000,
            // does not.
            if (qRed(pixel) < kDark && qGreen(pixel) < kDark && qBlue(pixel) < kDark) {
                ++dark;
            }
        }
    }
    return dark;
}

}  // namespace platform
