/*
 * Shows a TableList in a Qt window and passes the user's input back to it. Key, mouse, scroll bar
 * and menu events become calls on the model, and a later paint event draws its state and then sets
 * the scroll bars to match. Window and grid each hold a pointer to the model, which Close sets to
 * null, so handlers that may still run afterwards test it first. When the window goes away without
 * Close, the destructor tells the model.
 */
#include "programs/mornik/window/TableListWindow.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "programs/mornik/window/QtTableCanvas.h"

namespace mornik {

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 400;

TableList::Key KeyOf(int key) {
    switch (key) {
        case Qt::Key_PageUp:
            return TableList::Key::PageUp;
        case Qt::Key_PageDown:
            return TableList::Key::PageDown;
        case Qt::Key_Home:
            return TableList::Key::Home;
        case Qt::Key_End:
            return TableList::Key::End;
        case Qt::Key_Up:
            return TableList::Key::Up;
        case Qt::Key_Down:
            return TableList::Key::Down;
        case Qt::Key_Left:
            return TableList::Key::Left;
        case Qt::Key_Right:
            return TableList::Key::Right;
        default:
            return TableList::Key::Other;
    }
}

TableList::Scroll ScrollOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return TableList::Scroll::LineBack;
        case QAbstractSlider::SliderSingleStepAdd:
            return TableList::Scroll::LineOn;
        case QAbstractSlider::SliderPageStepSub:
            return TableList::Scroll::PageBack;
        case QAbstractSlider::SliderPageStepAdd:
            return TableList::Scroll::PageOn;
        case QAbstractSlider::SliderToMinimum:
            return TableList::Scroll::Top;
        case QAbstractSlider::SliderToMaximum:
            return TableList::Scroll::Bottom;
        default:
            // Moving the thumb is followed only when it is let go.
            return TableList::Scroll::Other;
    }
}

}  // namespace

TableListGrid::TableListGrid(TableList& table, QWidget* parent)
    : QWidget(parent),
      table(&table),
      vertical(Qt::Vertical, this),
      horizontal(Qt::Horizontal, this) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint event, so the model's Paint has to cover
    // the whole grid.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (QScrollBar* bar : {&vertical, &horizontal}) {
        // The bars never take the focus, so the arrow and page keys keep reaching the grid's
        // keyPressEvent.
        bar->setFocusPolicy(Qt::NoFocus);
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { OnScroll(*bar, action); });
        connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar] {
            // The member that Forget clears; plain "table" would name the constructor's parameter
            // here.
            if (this->table == nullptr) {
                return;
            }
            if (bar == &vertical) {
                // The bar's value is a row number counted from 1, as PlaceScrollBars sets it up.
                this->table->ScrollRows(TableList::Scroll::ThumbPosition, bar->value());
            } else {
                this->table->ScrollColumns(TableList::Scroll::ThumbPosition, bar->value());
            }
            update();
        });
    }
}

void TableListGrid::OnScroll(QScrollBar& bar, int action) {
    if (table == nullptr) {
        return;
    }
    // A thumb being dragged gives Scroll::Other here; its position reaches the model through
    // sliderReleased.
    const TableList::Scroll scroll = ScrollOf(action);
    if (&bar == &vertical) {
        table->ScrollRows(scroll);
    } else {
        table->ScrollColumns(scroll);
    }
    // The bar moved on its own; the next paint puts it where the table is.
    update();
}

void TableListGrid::paintEvent(QPaintEvent*) {
    if (table == nullptr) {
        return;
    }
    QPainter painter(this);
    QtTableCanvas canvas(painter);
    table->Paint(canvas, width(), height());
    // Comes after Paint, which was given the present size, so that the bars follow the layout of
    // what was just drawn.
    PlaceScrollBars();
}

void TableListGrid::PlaceScrollBars() {
    const TableListLayout& layout = table->Layout();
    const QSignalBlocker verticalBlocker(vertical);
    const QSignalBlocker horizontalBlocker(horizontal);
    // Runs within a paint event, so the geometry is touched only when it differs; moving a bar
    // each time would ask for more painting.
    if (vertical.geometry() != QtRectOf(layout.verticalBar)) {
        vertical.setGeometry(QtRectOf(layout.verticalBar));
    }
    if (horizontal.geometry() != QtRectOf(layout.horizontalBar)) {
        horizontal.setGeometry(QtRectOf(layout.horizontalBar));
    }
    // The range is set before the value because setValue clamps to it. An empty table still gets
    // the valid range 1 to 1.
    vertical.setRange(1, std::max(1, table->RowCount()));
    vertical.setPageStep(std::max(1, layout.PageRows()));
    vertical.setValue(table->FirstRowNumber());
    horizontal.setRange(1, std::max(1, table->VisibleColumnCount()));
    const TableListColumn* first = table->FirstColumn();
    // Counts visible columns only, like the range above; with no first column the bar rests at 1.
    horizontal.setValue(first != nullptr ? first->visibleNumber : 1);
}

bool TableListGrid::Click(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The model is asked last, so other buttons and a forgotten table never reach it. False sends
    // the event on to QWidget.
    return event->button() == Qt::LeftButton && table != nullptr && table->Click({at.x(), at.y()});
}

void TableListGrid::mousePressEvent(QMouseEvent* event) {
    if (!Click(event)) {
        QWidget::mousePressEvent(event);
    }
}

void TableListGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click came as a press of its own and toggled the row.
    if (event->button() == Qt::LeftButton) {
        // QWidget's own handler would call mousePressEvent, and the row would be toggled once
        // more.
        event->accept();
    } else {
        QWidget::mouseDoubleClickEvent(event);
    }
}

void TableListGrid::keyPressEvent(QKeyEvent* event) {
    // Keys without a counterpart arrive as Key::Other. Those the model does not take go on to
    // QWidget, which lets the parent have them.
    if (table == nullptr || !table->OnKey(KeyOf(event->key()))) {
        QWidget::keyPressEvent(event);
    }
}

TableListWindow::TableListWindow(TableList& table, QWidget* owner)
    : QMainWindow(owner, Qt::Window), table(&table), grid(table, this) {
    // Qt deletes the window after it is closed, so it must be created with new and nobody else may
    // delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(table.Title()));
    setCentralWidget(&grid);
    AddMenu();
    resize(kDefaultWidth, kDefaultHeight);
    show();
    activateWindow();
    grid.setFocus();
}

TableListWindow::~TableListWindow() {
    // QMainWindow owns its central widget, but the grid is a member of this class. Taking it back
    // leaves its destruction to the member alone.
    takeCentralWidget();
    // Null after Close, where the model itself ended the window and needs no notice.
    if (table != nullptr) {
        table->WindowDestroyed();
    }
}

void TableListWindow::AddMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    // The menu's command numbers are this base plus the model's constants, the form in which
    // OnCommand gets them.
    const int32_t base = table->CommandBase();
    const auto addCommand = [this, file](const char* text, int32_t command) {
        connect(file->addAction(text), &QAction::triggered, this, [this, command] {
            if (table != nullptr) {
                table->OnCommand(command);
            }
        });
    };
    addCommand("&Select all", base + TableList::kSelectAllCommand);
    addCommand("D&eselect all", base + TableList::kDeselectAllCommand);
    file->addSeparator();
    addCommand("&Close", base + TableList::kCloseCommand);
}

void TableListWindow::Repaint() {
    // Only schedules a paint event; several calls before the event loop runs again are merged into
    // one.
    grid.update();
}

void TableListWindow::RepaintArea(const TableRect& area) {
    grid.update(QtRectOf(area));
}

void TableListWindow::Raise() {
    show();
    raise();
    activateWindow();
}

void TableListWindow::Close() {
    // Both pointers are cleared before close(), since Qt deletes the window later from the event
    // loop and events may still arrive until then. The destructor then finds null and does not
    // call the model back.
    table = nullptr;
    grid.Forget();
    close();
}

}  // namespace mornik
