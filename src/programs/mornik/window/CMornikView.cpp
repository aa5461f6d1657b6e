/*
 * Shows a document's message pane in a scrolling widget and runs the Sql menu's commands on that
 * document. The pane measures text, sets its scroll sizes and asks for painting through the
 * MessagePaneView overrides, while Qt's paint and key events travel the other way, into the pane's
 * Draw and OnKey. The scroll bars themselves hold the scroll position, and their ranges follow
 * from scrollTotal and the viewport's size. Commands that need input run a modal dialog through
 * the shared prompts object.
 */
#include "programs/mornik/window/CMornikView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "programs/mornik/window/MornikDialogs.h"
#include "programs/mornik/window/TableListWindow.h"
#include "programs/mornik/window/WindowPrompts.h"

namespace mornik {

namespace {

// Keys without a counterpart become Other; if the pane then declines them, keyPressEvent hands
// them to the base class.
MessagePane::Key KeyOf(int key) {
    switch (key) {
        case Qt::Key_PageUp:
            return MessagePane::Key::PageUp;
        case Qt::Key_PageDown:
            return MessagePane::Key::PageDown;
        case Qt::Key_End:
            return MessagePane::Key::End;
        case Qt::Key_Home:
            return MessagePane::Key::Home;
        case Qt::Key_Left:
            return MessagePane::Key::Left;
        case Qt::Key_Right:
            return MessagePane::Key::Right;
        case Qt::Key_Up:
            return MessagePane::Key::Up;
        case Qt::Key_Down:
            return MessagePane::Key::Down;
        default:
            return MessagePane::Key::Other;
    }
}

// Draws the pane's lines that meet the exposed rectangle on the view, shifted by its scroll
// position.
class PanePainter : public MessagePaneCanvas {
public:
    PanePainter(QPainter& painter, QPoint scroll, const QRect& exposed)
        : painter(painter), scroll(scroll), exposed(exposed) {}

    // Pane coordinates count from the top of the text, whereas QPainter wants the baseline, hence
    // the added ascent: y 160 with the bar at 100 and an ascent of 12 gives top 60 and baseline
    // 72. Only the vertical extent is tested against the exposed rectangle.
    void DrawText(PanePoint at, const std::string& text, PaneColour colour) override {
        const int top = at.y - scroll.y();
        if (top > exposed.bottom() || top + painter.fontMetrics().height() < exposed.top()) {
            return;
        }
        painter.setPen(QColor(colour.red, colour.green, colour.blue));
        painter.drawText(at.x - scroll.x(), top + painter.fontMetrics().ascent(),
                         QString::fromStdString(text));
    }

private:
    QPainter& painter;
    QPoint scroll;
    QRect exposed;
};

}  // namespace

// The document receives references to prompts and tableMeasure, so tableMeasure must stay declared
// before it in the class: it is then built earlier and destroyed later.
CMornikView::CMornikView(WindowPrompts& prompts, QWidget* parent)
    : QAbstractScrollArea(parent),
      prompts(prompts),
      tableMeasure(QApplication::font()),
      document(std::make_unique<CMornikDoc>(prompts, tableMeasure)) {
    setFocusPolicy(Qt::StrongFocus);
    document->OnNewDocument();
    document->Pane().Attach(*this);
    UpdateScrollRanges();
}

// Resetting in the body, not leaving it to member destruction, lets the document go while this
// object is still a complete view whose overrides can be called.
CMornikView::~CMornikView() {
    // The result table's window closes before the view goes.
    document.reset();
}

// Uses the viewport's font because the painter in paintEvent starts with that same font; measured
// and drawn sizes would otherwise differ.
PaneSize CMornikView::FontSize() const {
    const QFontMetrics metrics(viewport()->font());
    return {metrics.averageCharWidth(), metrics.height()};
}

PaneSize CMornikView::MeasureText(const std::string& text) const {
    const QFontMetrics metrics(viewport()->font());
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

int32_t CMornikView::ClientHeight() const {
    return viewport()->height();
}

PanePoint CMornikView::ScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// The steps are at least 1, so the arrows still move if a line size of zero is passed.
void CMornikView::SetScrollSizes(PaneSize total, PaneSize line) {
    scrollTotal = total;
    horizontalScrollBar()->setSingleStep(std::max(1, line.width));
    verticalScrollBar()->setSingleStep(std::max(1, line.height));
    UpdateScrollRanges();
}

// A total height of 1000 in a viewport of 300 gives the range 0 to 700; a total smaller than the
// viewport gives 0 to 0, which means no scrolling. Must run again whenever the total or the
// viewport changes.
void CMornikView::UpdateScrollRanges() {
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, scrollTotal.width - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setRange(0, std::max(0, scrollTotal.height - client.height()));
    verticalScrollBar()->setPageStep(client.height());
}

// The bars clamp the values to their ranges, so after growing the content SetScrollSizes has to
// come first.
void CMornikView::ScrollTo(PanePoint position) {
    horizontalScrollBar()->setValue(position.x);
    verticalScrollBar()->setValue(position.y);
}

// Statements run one after the other without a return to the event loop: the pane is painted
// at once when its last painting is old enough, so that a long script shows its progress, and
// otherwise once the loop runs again.
void CMornikView::Repaint() {
    // The timer is invalid until the first painting. With the interval of 100 ms, a call 40 ms
    // after the last painting only queues an update, one after 130 ms paints immediately.
    if (!sincePainted.isValid() || sincePainted.elapsed() >= kRepaintIntervalMs) {
        viewport()->repaint();
    } else {
        viewport()->update();
    }
}

void CMornikView::paintEvent(QPaintEvent* event) {
    // Restarted by every painting, including those the event loop makes, so Repaint measures from
    // the latest one.
    sincePainted.start();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    PanePainter canvas(painter,
                       QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()),
                       event->rect());
    document->Pane().Draw(canvas);
}

void CMornikView::keyPressEvent(QKeyEvent* event) {
    if (!document->Pane().OnKey(KeyOf(event->key()))) {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void CMornikView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

TableListView* CMornikView::OpenTableWindow(TableList& table) {
    return new TableListWindow(table, this);
}

void CMornikView::TakeFocus() {
    // Keyboard focus takes effect only in the active window, so the window is activated before the
    // view asks for it.
    activateWindow();
    setFocus();
}

void CMornikView::OpenConnection() {
    OpenConnectionDialog dialog(this);
    // The dialog only collects the entries; after a cancel the document is left untouched.
    if (prompts.Run(dialog) == QDialog::Accepted) {
        document->OpenConnection(dialog.Source(), dialog.User(), dialog.Password());
    }
}

void CMornikView::CloseConnection() {
    document->CloseConnection();
}

void CMornikView::ExecuteSql() {
    // The view is passed twice: as the owner that opens a result window and as the dialog's
    // parent.
    ExecuteDialog dialog(*document, *this, prompts, this);
    prompts.Run(dialog);
}

void CMornikView::ShowLastResult() {
    document->ShowResult(*this);
}

void CMornikView::TableLookup() {
    TableLookupDialog dialog(*document, prompts, this);
    prompts.Run(dialog);
}

}  // namespace mornik
