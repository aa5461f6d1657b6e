/*
 * Shows an EditorSurface as a Qt window: the surface holds the state, and the widgets made here
 * mirror its widget list index by index. Input handlers report to the surface and then call
 * Follow, which ends the frame, rebuilds it, or copies the surface's state into the widgets that
 * are there. Two flags guard this circle: synchronising silences the signals that the copying
 * itself raises, and finished silences the handlers once the frame has ended. Texts and pictures
 * have no widgets; paintEvent draws them.
 */
#include "platform/gui/qt/QtEditorFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "platform/gui/EditorSurface.h"
#include "platform/gui/GuiObserver.h"
#include "platform/gui/qt/QtFileChooser.h"
#include "platform/gui/qt/QtTextMetrics.h"
#include "platform/gui/qt/QtWidgetProbe.h"

namespace platform {

namespace {

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// Shift+Enter does not count, so the event filter leaves it to the focused widget, such as a
// multi-line edit that breaks the line with it.
bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & Qt::ShiftModifier) == 0;
}

}  // namespace

QtEditorFrame::QtEditorFrame(EditorSurface& surface, GuiObserver* observer, Ended ended)
    : surface(surface), observer(observer), ended(std::move(ended)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(shade);
    // Without a font name the frame keeps the font it has. Either way this must be settled before
    // Open, because Rebuild measures texts with font().
    if (!surface.GetFontName().empty()) {
        QFont chosen(Text(surface.GetFontName()));
        // The surface gives the size in tenths of a point: 85 becomes 8.5.
        chosen.setPointSizeF(surface.GetFontSize() / 10.0);
        setFont(chosen);
    }
}

QtEditorFrame::~QtEditorFrame() = default;

// Rebuild comes first because it fixes the client size, and centring before that would use the
// wrong extent.
void QtEditorFrame::Open() {
    Rebuild();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    activateWindow();
    TellObserver();
}

// Lays the surface out anew and replaces every widget. The surface must be rebuilt before its
// title, size and widget list are read, and the old widgets must be gone from the list before
// MakeWidgets appends, or the indices would no longer match the surface's.
void QtEditorFrame::Rebuild() {
    const QtTextMetrics metrics(font());
    pictures->Clear();
    surface.Rebuild(metrics);
    PlacePictures();
    for (QWidget* widget : widgets) {
        // A rebuild may run inside a signal of one of these widgets (a click that leads through
        // Follow to here), so deletion waits for the event loop. Hiding them now keeps them from
        // showing among the new ones until then.
        widget->hide();
        widget->deleteLater();
    }
    widgets.clear();
    setWindowTitle(Text(surface.GetTitle()));
    setFixedSize(surface.GetClientWidth(), surface.GetClientHeight());
    MakeWidgets();
    Synchronise();
    update();
}

void QtEditorFrame::MakeWidgets() {
    QButtonGroup* group = nullptr;
    const auto& shown = surface.GetWidgets();
    for (size_t index = 0; index < shown.size(); ++index) {
        QWidget* widget = MakeWidget(static_cast<int32_t>(index));
        if (shown[index].kind == EditorWidgetKind::RadioButton) {
            // Radio buttons with the same parent would otherwise all exclude one another. With
            // firstInGroup set on the first and fourth of five, the groups are the first three and
            // the last two. The group belongs to the radio button that opens it, so a rebuild
            // deletes it along with that button.
            if (shown[index].firstInGroup || group == nullptr) {
                group = new QButtonGroup(widget);
            }
            group->addButton(static_cast<QRadioButton*>(widget));
        }
        const DynamicRect& rect = shown[index].rect;
        widget->setGeometry(rect.x, rect.y, rect.width, rect.height);
        widget->setFocusPolicy(shown[index].focusable ? Qt::StrongFocus : Qt::NoFocus);
        // Lets the frame see Enter before the widget does.
        widget->installEventFilter(this);
        widget->show();
        widgets.push_back(widget);
    }
}

// The handlers capture the index, not the reference to the surface's entry, since they run long
// after this call and a rebuild may have changed the list by then. Each handler checks both flags,
// reports to the surface, and calls Follow last, because Follow may replace the widgets or end the
// frame.
QWidget* QtEditorFrame::MakeWidget(int32_t index) {
    const EditorWidget& shown = surface.GetWidgets()[static_cast<size_t>(index)];
    switch (shown.kind) {
        case EditorWidgetKind::Button: {
            auto* button = new QPushButton(Text(shown.text), this);
            button->setAutoDefault(false);
            button->setDefault(shown.defaultButton);
            connect(button, &QPushButton::clicked, this, [this, index] {
                if (!synchronising && !finished) {
                    surface.Clicked(index);
                    Follow();
                }
            });
            return button;
        }
        case EditorWidgetKind::LineEdit: {
            auto* edit = new QLineEdit(this);
            edit->setReadOnly(shown.readOnly);
            if (shown.password) {
                edit->setEchoMode(QLineEdit::Password);
            }
            if (shown.digitsOnly) {
                // The star admits the empty text, so the field can still be cleared; "12" passes
                // and "1a" is refused.
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            }
            // Typing and text set by a program (a test's probe) alike; the editor's own updates
            // come while synchronising.
            connect(edit, &QLineEdit::textChanged, this, [this, index](const QString& text) {
                if (!synchronising && !finished) {
                    surface.TextEdited(index, Utf8(text).c_str());
                    Follow();
                }
            });
            return edit;
        }
        case EditorWidgetKind::TextEdit: {
            auto* edit = new QPlainTextEdit(this);
            edit->setReadOnly(shown.readOnly);
            // Tab moves on to the next widget, as from every other one.
            edit->setTabChangesFocus(true);
            connect(edit, &QPlainTextEdit::textChanged, this, [this, index, edit] {
                if (!synchronising && !finished) {
                    std::string text = Utf8(edit->toPlainText());
                    surface.TextEdited(index, text.c_str());
                    Follow();
                }
            });
            return edit;
        }
        case EditorWidgetKind::DropDownList:
        case EditorWidgetKind::ComboBox: {
            auto* combo = new QComboBox(this);
            combo->setEditable(shown.kind == EditorWidgetKind::ComboBox);
            // The entry is -1 when no entry is current.
            connect(combo, &QComboBox::currentIndexChanged, this, [this, index](int entry) {
                if (!synchronising && !finished) {
                    surface.ChoiceChanged(index, entry);
                    Follow();
                }
            });
            if (combo->isEditable()) {
                connect(combo, &QComboBox::editTextChanged, this,
                        [this, index](const QString& text) {
                            if (!synchronising && !finished) {
                                surface.TextEdited(index, Utf8(text).c_str());
                                Follow();
                            }
                        });
            }
            return combo;
        }
        case EditorWidgetKind::ListBox: {
            auto* list = new QListWidget(this);
            list->setSelectionMode(shown.noSelection         ? QAbstractItemView::NoSelection
                                   : shown.multipleSelection ? QAbstractItemView::ExtendedSelection
                                                             : QAbstractItemView::SingleSelection);
            connect(list, &QListWidget::itemSelectionChanged, this, [this, index, list] {
                if (synchronising || finished) {
                    return;
                }
                const int count = list->count();
                // The spare element gives even an empty list an array of one flag; count still
                // passes the true number of rows. The array lives only until this handler returns.
                const auto selected = std::make_unique<bool[]>(static_cast<size_t>(count) + 1);
                for (int row = 0; row < count; ++row) {
                    selected[static_cast<size_t>(row)] = list->item(row)->isSelected();
                }
                surface.SelectionChanged(index, list->currentRow(), selected.get(), count);
                Follow();
            });
            connect(list, &QListWidget::itemDoubleClicked, this, [this, index] {
                if (!synchronising && !finished) {
                    surface.DoubleClicked(index);
                    Follow();
                }
            });
            return list;
        }
        case EditorWidgetKind::RadioButton:
        case EditorWidgetKind::CheckBox: {
            QAbstractButton* button = shown.kind == EditorWidgetKind::RadioButton
                                          ? static_cast<QAbstractButton*>(new QRadioButton(this))
                                          : new QCheckBox(this);
            button->setText(Text(shown.text));
            if (shown.textBeforeBox) {
                button->setLayoutDirection(Qt::RightToLeft);
            }
            // Qt sends clicked for the user's click but not for setChecked, so a state set from
            // the surface does not come back as a click.
            connect(button, &QAbstractButton::clicked, this, [this, index] {
                if (!synchronising && !finished) {
                    surface.Clicked(index);
                    Follow();
                }
            });
            return button;
        }
    }
    // A kind without a case above gets a blank widget, which keeps the later indices in step with
    // the surface's list.
    return new QWidget(this);
}

// Copies the surface's state into the existing widgets. The setters raise the same signals as the
// user's input, so the flag stays set for the whole pass; without it each update would be reported
// back as an edit.
void QtEditorFrame::Synchronise() {
    synchronising = true;
    const auto& shown = surface.GetWidgets();
    for (size_t index = 0; index < shown.size() && index < widgets.size(); ++index) {
        const EditorWidget& state = shown[index];
        QWidget* widget = widgets[index];
        widget->setEnabled(state.enabled);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // Setting the text moves the cursor to the end, so an equal text is left alone;
            // otherwise typing in the middle of a field would throw the cursor to its end at each
            // key.
            if (Utf8(edit->text()) != state.text) {
                edit->setText(Text(state.text));
            }
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
            QString text = Text(state.text);
            // The edit returns its lines parted by a bare line feed. Without this replacement a
            // text with "\r\n" would never compare equal, and each pass would set it again and
            // lose the cursor.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (edit->toPlainText() != text) {
                edit->setPlainText(text);
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QStringList entries;
            for (const std::string& entry : state.entries) {
                entries << Text(entry);
            }
            QStringList present;
            for (int row = 0; row < combo->count(); ++row) {
                present << combo->itemText(row);
            }
            // Refilled only when the entries differ, since clearing drops the current entry.
            // Filling an empty box makes its first entry current, so the surface's choice is
            // applied afterwards.
            if (present != entries) {
                combo->clear();
                combo->addItems(entries);
            }
            // An editable drop-down that shows the editor's text already is left alone: a choice
            // from its list reports the new text before the new entry, and setting the entry
            // between the two would undo the choice.
            if (!combo->isEditable()) {
                combo->setCurrentIndex(state.current);
            } else if (Utf8(combo->currentText()) != state.text) {
                // The order matters: setting the index overwrites the edit field with that entry's
                // text. With the entries "A" and "B", current -1 and the text "C", the index
                // empties the field and the next line then shows "C".
                combo->setCurrentIndex(state.current);
                combo->setEditText(Text(state.text));
            }
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            QStringList entries;
            for (const std::string& entry : state.entries) {
                entries << Text(entry);
            }
            QStringList present;
            for (int row = 0; row < list->count(); ++row) {
                present << list->item(row)->text();
            }
            if (present != entries) {
                list->clear();
                list->addItems(entries);
            }
            for (int row = 0; row < list->count(); ++row) {
                const size_t at = static_cast<size_t>(row);
                // A row beyond the end of the surface's flags counts as not selected: with three
                // rows and two flags, the third is deselected.
                list->item(row)->setSelected(at < state.selected.size() && state.selected[at]);
            }
            if (state.current >= 0 && state.current < list->count()) {
                // NoUpdate moves the current row without touching the selection made just above; a
                // plain setCurrentRow would change it.
                list->setCurrentRow(state.current, QItemSelectionModel::NoUpdate);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // Push buttons come through here too and are skipped, as they are not checkable. In an
            // exclusive group the checked radio button ignores setChecked(false); it is released
            // when another is checked.
            if (button->isCheckable()) {
                button->setChecked(state.checked);
            }
        }
    }
    synchronising = false;
}

// Brings the frame in line after anything was reported to the surface. The end is tested first, so
// that an ended editor is neither rebuilt nor updated, and a rebuild already does the placing,
// copying and repainting of the steps below it.
void QtEditorFrame::Follow() {
    if (finished) {
        return;
    }
    if (surface.HasEnded()) {
        Finish();
        return;
    }
    if (surface.NeedsRebuild()) {
        Rebuild();
        TellObserver();
        return;
    }
    PlacePictures();
    Synchronise();
    update();
    OpenRequestedChooser();
}

// The chooser opens without a loop of its own: the frame's run, and any other run, may end
// while it is up, and a loop of its own would hold this stack, with the editor on it, until
// every chooser opened after it had closed. Once the frame has ended, its answer is dropped.
void QtEditorFrame::OpenRequestedChooser() {
    const EditorFileRequest* request = surface.GetFileRequest();
    // Follow can run again while a chooser is up, and the request still pending must not open a
    // second one.
    if (request == nullptr || chooser != nullptr) {
        return;
    }
    FileChoice choice;
    choice.nameFilters = NameFiltersOf(request->filterText.c_str());
    choice.defaultSuffix = Text(request->defaultSuffix);
    choice.startName = Text(request->startName);
    chooser = OpenFileChooser(*this, choice, observer, [this](const std::optional<QString>& path) {
        // Cleared before Follow, so that a further request of the editor can open its own chooser.
        chooser = nullptr;
        if (finished) {
            return;
        }
        // Null tells the surface that no file was chosen. The converted path is a temporary that
        // lives until this call returns.
        surface.FileChosen(path ? Utf8(*path).c_str() : nullptr);
        Follow();
        // The frame is the user's again.
        TellObserver();
    });
}

void QtEditorFrame::PlacePictures() {
    surface.PlacePictures(*pictures);
}

void QtEditorFrame::TellObserver() {
    if (observer == nullptr) {
        return;
    }
    // The observer may click or close the window, so it is called from the event loop, after the
    // handler that led here has returned. The frame may end in between, hence the second look at
    // finished; if it is deleted first, Qt drops the timer.
    QTimer::singleShot(0, this, [this] {
        if (!finished) {
            QtWidgetProbe probe(*this, widgets);
            observer->WindowShown(probe);
        }
    });
}

void QtEditorFrame::PaintPictures(QPainter& painter) {
    for (const EditorPicture& shown : surface.GetPictures()) {
        if (shown.shown) {
            pictures->Paint(shown.file.c_str(), shown.type.c_str(), shown.rect, painter);
        }
    }
}

void QtEditorFrame::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    // Pictures go first, so that texts lie over them.
    PaintPictures(painter);
    const QColor grey = palette().color(QPalette::Disabled, QPalette::WindowText);
    // The Active group is named outright, so that the text keeps its colour while the window is
    // inactive.
    const QColor plain = palette().color(QPalette::Active, QPalette::WindowText);
    const int lineHeight = fontMetrics().height();
    for (const EditorPaintText& text : surface.GetTexts()) {
        painter.setPen(text.enabled ? plain : grey);
        for (const auto& [y, line] : text.lines) {
            const QString shown = Text(line);
            const int width = fontMetrics().horizontalAdvance(shown);
            int x = text.x;
            if (text.alignment == EditorPaintText::kCentre) {
                x -= width / 2;
            } else if (text.alignment == EditorPaintText::kRight) {
                x -= width;
            }
            painter.drawText(QRect(x, y, width + 1, lineHeight), Qt::AlignLeft | Qt::AlignTop,
                             shown);
        }
    }
}

void QtEditorFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (!finished && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        const QPoint at = event->position().toPoint();
        // The point is relative to the frame, as are the rectangles the widgets are placed by.
        surface.MouseReleased(at.x(), at.y(), event->button() == Qt::RightButton);
        Follow();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Takes Enter when it reaches the frame itself, for instance while no widget has the focus;
// eventFilter takes it from the widgets.
void QtEditorFrame::keyPressEvent(QKeyEvent* event) {
    if (!finished && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        surface.EnterPressed();
        Follow();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool QtEditorFrame::eventFilter(QObject* watched, QEvent* event) {
    if (!finished && IsEnter(event)) {
        surface.EnterPressed();
        Follow();
        // The key is swallowed: a multi-line edit gets no line break from it, and it does not
        // travel on to keyPressEvent, which would report it a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int QtEditorFrame::FocusedWidget() const {
    // The window's focus child, which has the keyboard focus while the window is active.
    const QWidget* focused = focusWidget();
    for (size_t index = 0; focused != nullptr && index < widgets.size(); ++index) {
        // The focus may sit on an inner part of a compound widget, which then counts as the widget
        // around it.
        if (widgets[index] == focused || widgets[index]->isAncestorOf(focused)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// Tab and Shift+Tab walk the surface's order instead of Qt's, wrapping at both ends and passing
// over widgets that are disabled or not focusable.
bool QtEditorFrame::focusNextPrevChild(bool next) {
    const auto& shown = surface.GetWidgets();
    const int count = static_cast<int>(std::min(widgets.size(), shown.size()));
    if (finished || count == 0) {
        return false;
    }
    int from = FocusedWidget();
    if (from < 0) {
        // Without a focused widget the walk starts just outside the list, so the first step lands
        // on index 0 going forward and on the last index going back.
        from = next ? -1 : count;
    }
    for (int step = 1; step <= count; ++step) {
        // The remainder of a negative number is negative in C++, so count is added before a second
        // remainder. With four widgets, back from 0 gives -1, then 3; forward from 3 gives 0. The
        // last step returns to the start, so a lone focusable widget keeps the focus.
        const int index = ((from + (next ? step : -step)) % count + count) % count;
        QWidget* widget = widgets[static_cast<size_t>(index)];
        if (shown[static_cast<size_t>(index)].focusable && widget->isEnabled()) {
            widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void QtEditorFrame::closeEvent(QCloseEvent* event) {
    event->accept();
    // A close that arrives after the end is not reported to the surface again. Follow is not
    // needed here, as the frame ends whatever the surface answers.
    if (!finished) {
        surface.CloseRequested();
    }
    Finish();
}

// Runs its steps once, however many ways lead here, so ended is called at most once.
void QtEditorFrame::Finish() {
    if (finished) {
        return;
    }
    // Set before the chooser is rejected, so that its callback drops the answer instead of passing
    // it to the surface.
    finished = true;
    if (chooser != nullptr) {
        chooser->reject();
    }
    hide();
    // The caller is often a handler of this frame or one of its widgets, so the object must
    // outlive the call.
    deleteLater();
    ended();
}

}  // namespace platform
