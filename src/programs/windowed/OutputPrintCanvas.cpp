/*
 * Measures each piece with the printer's metrics, starts a page when the piece would cross the end
 * of the current one, and draws it. pageTop holds the log height where the page began, so pieces
 * must come from top to bottom.
 */
#include "programs/windowed/OutputPrintCanvas.h"

#include <QColor>
#include <QPainter>
#include <QPrinter>
#include <QString>

#include "programs/windowed/OutputTextItem.h"

namespace {

QFont Underlined(QFont font) {
    font.setUnderline(true);
    return font;
}

}  // namespace

OutputPrintCanvas::OutputPrintCanvas(QPrinter& printer, QPainter& painter)
    : printer(printer),
      painter(painter),
      font(painter.font()),
      linkFont(Underlined(font)),
      metrics(font, &printer),
      linkMetrics(linkFont, &printer),
      pageHeight(printer.pageLayout().paintRectPixels(printer.resolution()).height()) {}

OutputTextSize OutputPrintCanvas::DrawPiece(const OutputTextItem& piece, int x, int y) {
    const QString text = QString::fromStdString(piece.GetText());
    const QFontMetrics& pieceMetrics = piece.IsLink() ? linkMetrics : metrics;
    const OutputTextSize size{pieceMetrics.horizontalAdvance(text), pieceMetrics.height()};
    // With a page height of 1000, a piece 30 high at y = 990 starts a page. One at the page's own
    // top does not, so a piece taller than the page cannot leave an empty page before it.
    if (y > pageTop && y - pageTop + size.height > pageHeight) {
        printer.newPage();
        pageTop = y;
    }
    const OutputColour colour = piece.GetColour();
    painter.setPen(QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
    painter.setFont(piece.IsLink() ? linkFont : font);
    painter.drawText(x, y - pageTop + pieceMetrics.ascent(), text);
    return size;
}
