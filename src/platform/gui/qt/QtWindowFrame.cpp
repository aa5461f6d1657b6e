/*
 * Shows a DynamicWindow as a Qt widget: the constructor makes the widgets for its controls, Open
 * lays them out and shows the frame, and signal handlers pass the user's input back to the control
 * or the window. `controlWidgets` and `labelWidgets` run parallel to the window's controls, so one
 * index serves all three. A button, the close box and EndShow all end the show through Finish,
 * which sets `finished`; the handlers test that flag before they touch the window. Open is meant
 * to be called once, after construction, since it attaches the frame to the window and Finish
 * detaches it.
 */
#include "platform/gui/qt/QtWindowFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "platform/gui/DynamicControl.h"
#include "platform/gui/DynamicFileEdit.h"
#include "platform/gui/DynamicItemList.h"
#include "platform/gui/DynamicWindow.h"
#include "platform/gui/GuiObserver.h"
#include "platform/gui/qt/QtFileChooser.h"
#include "platform/gui/qt/QtItemMenu.h"
#include "platform/gui/qt/QtTextMetrics.h"
#include "platform/gui/qt/QtWidgetProbe.h"

namespace platform {

namespace {

// These bits of a control's flags are read by kind: centring for static text, the password bit for
// one-line edits, the default bit for buttons, fill for trees and multiple selection for list
// boxes.
constexpr uint32_t kCentredText = 1;
constexpr uint32_t kPassword = 2;
constexpr uint32_t kDefaultButton = 8;
constexpr uint32_t kFill = 0x40;
constexpr uint32_t kMultipleSelection = 0x80;
constexpr int kItemRole = Qt::UserRole;

QString Text(const char* text) {
    return QString::fromUtf8(text);
}

QRect Rect(const DynamicRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// The item's address is kept as an integer, written by AddItems under kItemRole, so each
// DynamicItem must live as long as the tree can report events.
DynamicItem* ItemOf(const QTreeWidgetItem* item) {
    return item != nullptr
               ? reinterpret_cast<DynamicItem*>(item->data(0, kItemRole).value<quintptr>())
               : nullptr;
}

// The index of the first item with the number; 0 when none has it.
int IndexOfNumber(const std::vector<std::unique_ptr<DynamicItem>>& items, int32_t number) {
    for (size_t index = 0; index < items.size(); ++index) {
        if (items[index]->GetNumber() == number) {
            return static_cast<int>(index);
        }
    }
    return 0;
}

// A tree that tells which button pressed it, so that only a left click counts as a click.
class QtTreeControl final : public QTreeWidget {
public:
    explicit QtTreeControl(QWidget* parent) : QTreeWidget(parent) {}

    bool WasLeftPress() const { return lastButton == Qt::LeftButton; }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Noted before the base class handles the press, because it may emit signals whose
        // handlers ask WasLeftPress.
        lastButton = event->button();
        QTreeWidget::mousePressEvent(event);
    }

private:
    Qt::MouseButton lastButton = Qt::NoButton;
};

}  // namespace

QtWindowFrame::QtWindowFrame(DynamicWindow& window, GuiObserver* observer, Ended ended)
    : window(window), observer(observer), ended(std::move(ended)) {
    setWindowTitle(Text(window.GetTitle().c_str()));
    // A creation mode other than 0 makes a dialog with minimize and close buttons but no maximize
    // button; Open also fixes its size.
    if (window.GetCreationMode() != 0) {
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    }
    if (const DynamicRect* position = window.GetPosition()) {
        setGeometry(position->x, position->y, position->width, position->height);
    }
    for (const auto& control : window.GetControls()) {
        MakeControl(*control);
    }
}

QtWindowFrame::~QtWindowFrame() = default;

// Adds one widget and one label slot per call, which keeps both vectors in step with GetControls;
// a control without a label gets a null slot. Handlers are connected after the initial values are
// set, so these are not reported back as input. The handlers hold the control by reference, so it
// must live until the frame has finished.
void QtWindowFrame::MakeControl(DynamicControl& control) {
    QWidget* widget = nullptr;
    switch (control.GetKind()) {
        case DynamicControlKind::StaticText: {
            auto* label = new QLabel(Text(control.GetText()), this);
            // Without PlainText Qt guesses the format, and a text such as "<b>" could be read as
            // markup.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment((control.GetFlags() & kCentredText) != 0 ? Qt::AlignHCenter
                                                                         : Qt::AlignLeft);
            widget = label;
            break;
        }
        case DynamicControlKind::Button: {
            auto* button = new QPushButton(Text(control.GetText()), this);
            button->setDefault((control.GetFlags() & kDefaultButton) != 0);
            connect(button, &QPushButton::clicked, this, [this, &control] {
                // A false from Clicked ends the window. Finish defers the deletion, so the button
                // is still there when its signal returns.
                if (!finished && !control.Clicked()) {
                    Finish();
                }
            });
            widget = button;
            break;
        }
        case DynamicControlKind::Tree:
            widget = MakeTree(control);
            break;
        case DynamicControlKind::Edit:
        case DynamicControlKind::NumberEdit:
            if (control.GetLines() > 1) {
                auto* edit = new QPlainTextEdit(Text(control.GetText()), this);
                connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, &control] {
                    if (!finished) {
                        // The pointer passed leads into a temporary byte array and is valid only
                        // during the call.
                        control.TextChanged(edit->toPlainText().toUtf8().constData());
                    }
                });
                widget = edit;
            } else {
                auto* edit = new QLineEdit(Text(control.GetText()), this);
                if ((control.GetFlags() & kPassword) != 0) {
                    edit->setEchoMode(QLineEdit::Password);
                }
                connect(edit, &QLineEdit::textChanged, this, [this, &control](const QString& text) {
                    if (!finished) {
                        control.TextChanged(text.toUtf8().constData());
                    }
                });
                widget = edit;
            }
            break;
        case DynamicControlKind::FileEdit:
            widget = MakeFileEdit(control);
            break;
        case DynamicControlKind::ComboBox:
        case DynamicControlKind::DropDownList:
            widget = MakeComboBox(control, control.GetKind() == DynamicControlKind::ComboBox);
            break;
        case DynamicControlKind::ListBox:
            widget = MakeListBox(control);
            break;
        case DynamicControlKind::RadioGroup:
            widget = MakeRadioGroup(control);
            break;
        case DynamicControlKind::CheckBox: {
            auto* box = new QCheckBox(Text(control.GetText()), this);
            box->setChecked(control.IsChecked());
            // The clicked signal comes from clicks, not from setChecked, so writing the state back
            // does not call this handler again. Qt has already toggled the box; the control's own
            // state decides what stays.
            connect(box, &QCheckBox::clicked, this, [this, box, &control] {
                if (finished) {
                    return;
                }
                control.Clicked();
                box->setChecked(control.IsChecked());
            });
            widget = box;
            break;
        }
    }
    widget->setEnabled(!control.IsDisabled());
    controlWidgets.push_back(widget);
    QLabel* label = nullptr;
    if (*control.GetLabel() != '\0') {
        label = new QLabel(Text(control.GetLabel()), this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    labelWidgets.push_back(label);
}

QWidget* QtWindowFrame::MakeTree(DynamicControl& control) {
    auto* tree = new QtTreeControl(this);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setDragEnabled(false);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A tree may come without an item list and is then empty; the combo box, list box and radio
    // group require one.
    if (const DynamicItemList* items = control.GetItems()) {
        for (const auto& root : items->GetRoots()) {
            AddItems(*tree, nullptr, *root);
        }
    }
    if (tree->topLevelItemCount() > 0) {
        tree->setCurrentItem(tree->topLevelItem(0));
    }
    connect(tree, &QTreeWidget::itemClicked, this, [this, tree](QTreeWidgetItem* item) {
        // Qt emits itemClicked for other buttons too; a right click is left to the context menu.
        if (tree->WasLeftPress()) {
            ItemEvent(item, &DynamicWindow::ItemClicked);
        }
    });
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ItemEvent(item, &DynamicWindow::ItemDoubleClicked); });
    connect(tree, &QTreeWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
        // `at` is in viewport coordinates, the ones itemAt expects; a request over empty space
        // opens nothing.
        QTreeWidgetItem* item = tree->itemAt(at);
        if (item != nullptr) {
            tree->setCurrentItem(item);
            OpenItemMenu(item);
        }
    });
    if ((control.GetFlags() & kFill) != 0) {
        tree->setFocus();
    }
    return tree;
}

QWidget* QtWindowFrame::MakeComboBox(DynamicControl& control, bool editable) {
    auto* combo = new QComboBox(this);
    combo->setEditable(editable);
    const auto& roots = control.GetItems()->GetRoots();
    for (const auto& item : roots) {
        combo->addItem(Text(item->GetText().c_str()));
    }
    if (editable) {
        // Adding the first item to an empty combo box selects it and fills the edit, so the
        // control's own text must be set after the items.
        combo->setEditText(Text(control.GetText()));
        connect(combo, &QComboBox::editTextChanged, this, [this, &control](const QString& text) {
            if (!finished) {
                control.TextChanged(text.toUtf8().constData());
            }
        });
    } else {
        combo->setCurrentIndex(IndexOfNumber(roots, control.GetNumber()));
    }
    // Connected last, so the selection made above is not reported. Picking an entry of an editable
    // box can call both TextChanged and ItemChosen; index -1 means that no entry is current and is
    // skipped.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, &control](int index) {
        if (!finished && index >= 0) {
            control.ItemChosen(index);
        }
    });
    return combo;
}

QWidget* QtWindowFrame::MakeListBox(DynamicControl& control) {
    auto* list = new QListWidget(this);
    const bool multiple = (control.GetFlags() & kMultipleSelection) != 0;
    list->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
    const auto& roots = control.GetItems()->GetRoots();
    // With items numbered 5, 7 and 9, a control number of 7 selects row 1; an unknown number
    // selects row 0. In multiple selection the number is ignored and each item's firstFlag
    // decides.
    const int chosen = IndexOfNumber(roots, control.GetNumber());
    for (size_t index = 0; index < roots.size(); ++index) {
        auto* item = new QListWidgetItem(Text(roots[index]->GetText().c_str()), list);
        item->setSelected(multiple ? roots[index]->firstFlag : static_cast<int>(index) == chosen);
    }
    connect(list, &QListWidget::itemSelectionChanged, this, [this, list, multiple, &control] {
        if (finished) {
            return;
        }
        if (!multiple) {
            control.ItemChosen(list->currentRow());
            return;
        }
        const int count = list->count();
        // A plain array, because vector<bool> has no bool pointer to pass; it lives only for the
        // call.
        const auto selected = std::make_unique<bool[]>(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row) {
            selected[static_cast<size_t>(row)] = list->item(row)->isSelected();
        }
        control.ItemsSelected(selected.get(), count);
    });
    return list;
}

QWidget* QtWindowFrame::MakeRadioGroup(DynamicControl& control) {
    auto* group = new QWidget(this);
    auto* buttons = new QButtonGroup(group);
    const QtTextMetrics metrics(font());
    const auto& roots = control.GetItems()->GetRoots();
    const int chosen = IndexOfNumber(roots, control.GetNumber());
    for (size_t index = 0; index < roots.size(); ++index) {
        auto* button = new QRadioButton(Text(roots[index]->GetText().c_str()), group);
        button->adjustSize();
        // Rows are one text height apart: at a height of 16 the third button sits at y 32. The id
        // given to the button group is the item's index, which idClicked hands back.
        button->move(0, static_cast<int>(index) * metrics.TextHeight());
        button->setChecked(static_cast<int>(index) == chosen);
        buttons->addButton(button, static_cast<int>(index));
    }
    connect(buttons, &QButtonGroup::idClicked, this, [this, &control](int index) {
        if (!finished) {
            control.ItemChosen(index);
        }
    });
    return group;
}

// The edit and, at its right end, the button that opens the file chooser.
QWidget* QtWindowFrame::MakeFileEdit(DynamicControl& control) {
    // The cast relies on MakeControl calling this for the FileEdit kind alone and on such controls
    // being DynamicFileEdit objects.
    const auto& field = static_cast<const DynamicFileEdit&>(control);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DynamicFileEdit::kButtonGap);
    auto* edit = new QLineEdit(Text(control.GetText()), row);
    auto* button = new QPushButton(Text(DynamicFileEdit::kBrowseCaption), row);
    // The controls are made before the window's layout: the width comes from the frame's font,
    // the one the layout measures with.
    button->setFixedWidth(DynamicFileEdit::ButtonWidth(QtTextMetrics(font())));
    layout->addWidget(edit);
    layout->addWidget(button);
    connect(edit, &QLineEdit::textChanged, this, [this, &control](const QString& text) {
        if (!finished) {
            control.TextChanged(text.toUtf8().constData());
        }
    });
    connect(button, &QPushButton::clicked, this, [this, &field, edit] {
        if (!finished) {
            BrowseForFile(field, *edit);
        }
    });
    return row;
}

// A chooser over the frame that starts at the edited name; the chosen path replaces the text.
// It opens without a loop of its own (see QtEditorFrame::OpenRequestedChooser), and once the
// frame has ended its answer is dropped.
void QtWindowFrame::BrowseForFile(const DynamicFileEdit& field, QLineEdit& edit) {
    // Only one chooser is open at a time; the answer below clears the pointer before anything
    // else.
    if (chooser != nullptr) {
        return;
    }
    const QString title = Text(field.GetLabel());
    const QString extension = Text(field.GetExtension().c_str());
    FileChoice choice;
    choice.title = title.isEmpty() ? Text(field.GetDescription().c_str()) : title;
    // With the description "Text files" and the extension "txt" the first filter reads "Text files
    // (*.txt)".
    choice.nameFilters = {Text(field.GetDescription().c_str()) + " (*." + extension + ")",
                          QString(DynamicFileEdit::kAllFilesDescription) + " (*.*)"};
    choice.defaultSuffix = extension;
    choice.startName = edit.text();
    choice.forSaving = field.IsForSaving();
    chooser = OpenFileChooser(*this, choice, observer,
                              [this, &edit](const std::optional<QString>& chosen) {
                                  chooser = nullptr;
                                  if (finished) {
                                      return;
                                  }
                                  if (chosen) {
                                      // Setting the text fires the textChanged connection from
                                      // MakeFileEdit, which is how the control learns the path.
                                      edit.setText(*chosen);
                                  }
                                  // The window is the user's again.
                                  TellObserver();
                              });
}

void QtWindowFrame::AddItems(QTreeWidget& tree, QTreeWidgetItem* parent, const DynamicItem& item) {
    auto* shown = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
    shown->setText(0, Text(item.GetText().c_str()));
    shown->setData(0, kItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(&item)));
    if (item.secondFlag) {
        QFont font = shown->font(0);
        font.setBold(true);
        shown->setFont(0, font);
    }
    for (const auto& child : item.GetChildren()) {
        AddItems(tree, shown, *child);
    }
    // Roots are open; other items only with their open flag.
    shown->setExpanded(parent == nullptr || item.firstFlag);
}

void QtWindowFrame::ItemEvent(QTreeWidgetItem* item,
                              void (DynamicWindow::*operation)(DynamicItem&)) {
    DynamicItem* dynamicItem = ItemOf(item);
    // An item without data takes no part: neither clicks nor menu requests reach the window for
    // it.
    if (!finished && dynamicItem != nullptr && dynamicItem->data != nullptr) {
        (window.*operation)(*dynamicItem);
    }
}

// The item's menu opens without a loop of its own (see QtEditorFrame::OpenRequestedChooser); a
// choice reaches the window only while the frame is shown.
void QtWindowFrame::OpenItemMenu(QTreeWidgetItem* item) {
    DynamicItem* dynamicItem = ItemOf(item);
    if (finished || dynamicItem == nullptr || dynamicItem->data == nullptr) {
        return;
    }
    if (itemMenu != nullptr) {
        itemMenu->close();
    }
    const DynamicPopupMenu* menu = window.ItemMenu(*dynamicItem);
    if (menu == nullptr) {
        return;
    }
    itemMenu = platform::OpenItemMenu(*this, *menu, observer, [this, dynamicItem](int32_t id) {
        if (!finished) {
            window.ItemMenuChosen(*dynamicItem, id);
        }
    });
    // The menu hides before the chosen entry triggers, but TellObserver only sets a timer, so the
    // choice has acted, and may have finished the frame, by the time the observer is called.
    connect(itemMenu, &QMenu::aboutToHide, this, [this] {
        // The window is the user's again, unless the choice ended it.
        TellObserver();
    });
}

void QtWindowFrame::Open() {
    window.AttachSite(this);
    const QtTextMetrics metrics(font());
    const DynamicSize size = window.Layout(metrics, width());
    resize(size.width, size.height);
    // A hidden widget gets its resize event only when it is shown, so the controls are fitted and
    // placed here first.
    window.FitToClient(size.width, size.height);
    PlaceControls();
    if (window.GetCreationMode() != 0) {
        setFixedSize(size.width, size.height);
    }
    if (window.IsCentred()) {
        Centre();
    }
    show();
    activateWindow();
    TellObserver();
}

void QtWindowFrame::TellObserver() {
    if (observer != nullptr) {
        // The zero timer runs after the current handler has returned to the event loop. It dies
        // with the frame, and `finished` is tested then because the frame may have ended in
        // between. The probe is valid only during the call.
        QTimer::singleShot(0, this, [this] {
            if (!finished) {
                QtWidgetProbe probe(*this, controlWidgets);
                observer->WindowShown(probe);
            }
        });
    }
}

void QtWindowFrame::PlaceControls() {
    const auto& controls = window.GetControls();
    for (size_t index = 0; index < controls.size(); ++index) {
        controlWidgets[index]->setGeometry(Rect(controls[index]->GetRect()));
        if (labelWidgets[index] != nullptr) {
            labelWidgets[index]->setGeometry(Rect(controls[index]->GetLabelRect()));
        }
    }
}

void QtWindowFrame::Centre() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        // In an available area of 1920 by 1040 at 0,0, a frame of 400 by 300 goes to 760,370.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void QtWindowFrame::EndShow() {
    Finish();
}

void QtWindowFrame::closeEvent(QCloseEvent* event) {
    event->accept();
    Finish();
}

void QtWindowFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Once the show has ended the window may be gone, so a late resize must not reach it.
    if (!finished) {
        window.FitToClient(width(), height());
        PlaceControls();
    }
}

void QtWindowFrame::Finish() {
    if (finished) {
        return;
    }
    // Set before the rest, since rejecting the chooser, closing the menu and hiding can run
    // handlers that test it, and a second Finish must do nothing.
    finished = true;
    if (chooser != nullptr) {
        chooser->reject();
    }
    if (itemMenu != nullptr) {
        itemMenu->close();
    }
    window.AttachSite(nullptr);
    hide();
    // Deletion is deferred because Finish can run inside a signal of a child widget, such as a
    // button's click.
    deleteLater();
    // Called last: the caller waiting for the show may then go on, and the window may be gone.
    ended();
}

}  // namespace platform
