#include "programs/windowed/OutputPainterCanvas.h"

#include <QColor>
#include <QPainter>
#include <QString>

#include "programs/windowed/OutputTextItem.h"

namespace {

QFont Underlined(QFont font) {
    font.setUnderline(true);
    return font;
}

}  // namespace

OutputPainterCanvas::OutputPainterCanvas(const QFont& font, QPainter* painter, int originX,
                                         int originY, const QRect& exposed)
    : font(font),
      linkFont(Underlined(font)),
      metrics(font, painter ? painter->device() : nullptr),
      linkMetrics(linkFont, painter ? painter->device() : nullptr),
      painter(painter),
      originX(originX),
      originY(originY),
      exposed(exposed) {}

OutputTextSize OutputPainterCanvas::DrawPiece(const OutputTextItem& piece, int x, int y) {
    const QString text = QString::fromStdString(piece.GetText());
    const QFontMetrics& pieceMetrics = piece.IsLink() ? linkMetrics : metrics;
    const OutputTextSize size{pieceMetrics.horizontalAdvance(text), pieceMetrics.height()};
    const QRect where(x + originX, y + originY, size.width, size.height);
    if (painter && where.intersects(exposed)) {
        const OutputColour colour = piece.GetColour();
        painter->setPen(QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
        painter->setFont(piece.IsLink() ? linkFont : font);
        painter->drawText(where.left(), where.top() + pieceMetrics.ascent(), text);
    }
    return size;
}
