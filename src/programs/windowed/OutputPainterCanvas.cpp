/*
 * Measures each piece and draws it only when there is a painter and the piece meets the exposed
 * rectangle. Links have their own font, metrics and advance table, and DrawPiece picks the set to
 * use. The tables fill as characters turn up and last as long as the canvas.
 */
#include "programs/windowed/OutputPainterCanvas.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>

#include "programs/windowed/OutputTextItem.h"

namespace {

constexpr char kFirstTabled = ' ';
constexpr char kLastTabled = '~';

// The font as the log draws it: without kerning and, for scripts that need none, without shaping
// (no ligatures), so that a text of plain characters is as wide as its characters together.
QFont Unshaped(QFont font) {
    font.setKerning(false);
    font.setStyleStrategy(
        static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

QFont Underlined(QFont font) {
    font.setUnderline(true);
    return font;
}

}  // namespace

// Each font must be ready before its metrics, and linkFont is made from the unshaped font;
// this->font is the member, which the parameter hides.
OutputPainterCanvas::OutputPainterCanvas(const QFont& font, QPainter* painter, int originX,
                                         int originY, const QRect& exposed)
    : font(Unshaped(font)),
      linkFont(Underlined(this->font)),
      metrics(this->font, painter ? painter->device() : nullptr),
      linkMetrics(linkFont, painter ? painter->device() : nullptr),
      painter(painter),
      originX(originX),
      originY(originY),
      exposed(exposed) {}

int OutputPainterCanvas::TextWidth(const std::string& text, const QFontMetrics& textMetrics,
                                   std::array<qreal, 128>& advances) {
    qreal width = 0;
    for (const char character : text) {
        // One character outside the range drops the sum and has the whole text measured at once.
        // The bytes of multibyte UTF-8 characters end up here too.
        if (character < kFirstTabled || character > kLastTabled) {
            return textMetrics.horizontalAdvance(QString::fromStdString(text));
        }
        qreal& advance = advances[static_cast<unsigned char>(character)];
        if (advance == 0) {
            advance = QFontMetricsF(textMetrics).horizontalAdvance(QChar(character));
        }
        width += advance;
    }
    // Rounded once at the end: ten advances of 7.4 give 74, where rounding each would give 70.
    return qRound(width);
}

OutputTextSize OutputPainterCanvas::DrawPiece(const OutputTextItem& piece, int x, int y) {
    const bool link = piece.IsLink();
    const QFontMetrics& pieceMetrics = link ? linkMetrics : metrics;
    const OutputTextSize size{
        TextWidth(piece.GetText(), pieceMetrics, link ? linkAdvances : advances),
        pieceMetrics.height()};
    const QRect where(x + originX, y + originY, size.width, size.height);
    if (painter && where.intersects(exposed)) {
        const OutputColour colour = piece.GetColour();
        painter->setPen(QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
        painter->setFont(link ? linkFont : font);
        // drawText takes the baseline as y, so the ascent is added to the top.
        painter->drawText(where.left(), where.top() + pieceMetrics.ascent(),
                          QString::fromStdString(piece.GetText()));
    }
    return size;
}
