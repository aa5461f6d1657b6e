/*
 * Shows the log in a scroll area. New lines only ask for a repaint; paintEvent then measures them,
 * sets the scroll ranges, scrolls to the end if that is pending, and draws the exposed band. The
 * requests of new lines are merged and spaced by redrawRequested, sinceDrawn and redrawTimer. Keys
 * move the scroll bars, and mouse presses are looked up among the drawn links and handed to
 * OnItemClick.
 */
#include "programs/windowed/OutputView.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>

#include "programs/windowed/OutputPainterCanvas.h"
#include "programs/windowed/OutputPrintCanvas.h"

OutputView::OutputView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // RedrawSoon starts the timer anew for each wait, so it must not repeat by itself.
    redrawTimer.setSingleShot(true);
    connect(&redrawTimer, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

OutputView::~OutputView() = default;

void OutputView::NewLine() {
    OutputLog::NewLine();
    ScrollToEnd();
}

void OutputView::Clear() {
    OutputLog::Clear();
    viewport()->update();
}

void OutputView::ScrollToEnd() {
    // The end is unknown until the new lines are measured, so the scroll is left to paintEvent.
    scrollToEndPending = true;
    RedrawSoon();
}

void OutputView::RedrawSoon() {
    // Until paintEvent clears the flag, further requests do nothing, so a burst of lines shares
    // one repaint.
    if (redrawRequested) {
        return;
    }
    redrawRequested = true;
    // Before the first paint the interval counts as over, and the update is asked for without a
    // wait.
    const qint64 since = sinceDrawn.isValid() ? sinceDrawn.elapsed() : kRedrawIntervalMs;
    if (since >= kRedrawIntervalMs) {
        viewport()->update();
    } else {
        redrawTimer.start(static_cast<int>(kRedrawIntervalMs - since));
    }
}

void OutputView::SetLogFont(const QString& name, int tenthsOfPoint) {
    QFont font(name);
    // A value of 95 gives 9.5 points; zero or less keeps the size the font came with.
    if (tenthsOfPoint > 0) {
        font.setPointSizeF(tenthsOfPoint / 10.0);
    }
    logFont = font;
    // Sizes measured in the old font would put the lines in wrong places.
    ForgetSizes();
    viewport()->update();
}

const QFont& OutputView::DrawingFont() const {
    return logFont ? *logFont : viewport()->font();
}

void OutputView::paintEvent(QPaintEvent* event) {
    redrawRequested = false;
    sinceDrawn.start();
    // Must be set before the scroll bars change below, as their changes lead to scrollContentsBy,
    // which reads it.
    paintingWholeView = event->rect().contains(viewport()->rect());
    GiveTitleToFrame();
    const QFontMetrics metrics(font());
    characterWidth = metrics.averageCharWidth();
    lineHeight = metrics.height();
    // The new lines are measured first, so that a scroll to the end is drawn at once.
    OutputPainterCanvas measuring(DrawingFont());
    total = Measure(measuring);
    // The range comes before the scroll, because a scroll bar holds its value within its range and
    // would stop at the old end.
    UpdateScrollSizes();
    laidOut = true;
    if (scrollToEndPending) {
        scrollToEndPending = false;
        ScrollTo(0, std::max(0, total.height - viewport()->height()));
    }
    QPainter painter(viewport());
    const QRect& exposed = event->rect();
    // Read after the scroll, so that this paint already shows the new place.
    const int top = verticalScrollBar()->value();
    OutputPainterCanvas canvas(DrawingFont(), &painter, -horizontalScrollBar()->value(), -top,
                               exposed);
    // The exposed rectangle is in viewport coordinates: with top at 500, rows 0 to 99 become the
    // band 500 to 599 of the log.
    Draw(canvas, top + exposed.top(), top + exposed.bottom());
    paintingWholeView = false;
}

void OutputView::scrollContentsBy(int, int) {
    // A paint of the whole view that scrolls draws from the new place itself. Another paint
    // asked for here would come at once, past the redraw interval, and while lines keep coming
    // each such paint scrolls again and asks for the next.
    if (!paintingWholeView) {
        viewport()->update();
    }
}

void OutputView::UpdateScrollSizes() {
    const QSize client = viewport()->size();
    QScrollBar* vertical = verticalScrollBar();
    // A log 1000 high in a view of 300 scrolls from 0 to 700; one that fits has the range 0 to 0.
    vertical->setRange(0, std::max(0, total.height - client.height()));
    vertical->setPageStep(client.height());
    vertical->setSingleStep(std::max(1, lineHeight));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, total.width - client.width()));
    horizontal->setPageStep(client.width());
    horizontal->setSingleStep(std::max(1, characterWidth));
}

void OutputView::ScrollTo(int x, int y) {
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void OutputView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Before the first paint no line has been measured, so there is no total to set ranges from.
    if (laidOut) {
        UpdateScrollSizes();
    }
}

void OutputView::keyPressEvent(QKeyEvent* event) {
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    const int clientHeight = viewport()->height();
    switch (event->key()) {
        case Qt::Key_PageUp:
            ScrollTo(x, std::max(0, y - clientHeight));
            break;
        case Qt::Key_PageDown:
            // This bound lies beyond the last full view, but the scroll bar holds the value within
            // its range.
            ScrollTo(x, std::min(y + clientHeight, total.height - lineHeight));
            break;
        case Qt::Key_End:
            // Goes through a repaint, so that lines not measured yet count towards the end.
            ScrollToEnd();
            break;
        case Qt::Key_Home:
            ScrollTo(0, 0);
            break;
        case Qt::Key_Left:
            ScrollTo(std::max(0, x - characterWidth), y);
            break;
        case Qt::Key_Up:
            ScrollTo(x, std::max(0, y - lineHeight));
            break;
        case Qt::Key_Right:
            ScrollTo(std::min(x + characterWidth, total.width - characterWidth), y);
            break;
        case Qt::Key_Down:
            ScrollTo(x, std::min(y + lineHeight, total.height - lineHeight));
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            // Leaves before the accept below, so the base class decides whether the key was used.
            return;
    }
    event->accept();
}

// Returns false when no link lies under the point, and the callers then pass the event to the base
// class.
bool OutputView::ClickItem(QMouseEvent* event, bool doubleClick) {
    const QPoint point = event->position().toPoint();
    const OutputTextItem* piece = HitTest(point.x(), point.y());
    if (!piece) {
        return false;
    }
    OnItemClick(piece->GetText(), event->button() == Qt::LeftButton,
                event->button() == Qt::RightButton, doubleClick, piece->GetValue1(),
                piece->GetValue2());
    event->accept();
    return true;
}

void OutputView::mousePressEvent(QMouseEvent* event) {
    if (!ClickItem(event, false)) {
        QAbstractScrollArea::mousePressEvent(event);
    }
}

void OutputView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!ClickItem(event, true)) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
    }
}

void OutputView::OnItemClick(const std::string&, bool, bool, bool, int32_t, int32_t) {}

void OutputView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    GiveTitleToFrame();
}

void OutputView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    GiveTitleToFrame();
}

void OutputView::GiveTitleToFrame() {
    QWidget* frame = parentWidget() ? parentWidget() : this;
    // Painting and focus changes both come here, so the title is set only when it differs.
    if (!title.isEmpty() && frame->windowTitle() != title) {
        frame->setWindowTitle(title);
    }
}

void OutputView::Print(QPrinter& printer) {
    QPainter painter(&printer);
    OutputPrintCanvas canvas(printer, painter);
    // Goes through the whole log, not just the part in view, and overwrites the lines' sizes as it
    // prints.
    LayOut(canvas);
    painter.end();
    // The lines now have the printer's sizes and places; the screen measures them anew.
    ForgetSizes();
    viewport()->update();
}
