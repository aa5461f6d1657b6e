/*
 * Draws the table model's shapes and texts with a QPainter and measures texts in the painter's
 * font. Helpers turn the model's rectangles, colours and UTF-8 texts into Qt's types.
 * QtTextMeasure fills its table of advances in the constructor, and TextWidth reads from it
 * afterwards.
 */
#include "programs/mornik/window/QtTableCanvas.h"

#include <QPolygon>
#include <QString>

namespace mornik {

namespace {

QColor ColourOf(TableRgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

QString TextOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Right and bottom lie just outside the area: left 2 and right 10 give a width of 8. QRect's
// two-point constructor would count the end pixel too, hence the size.
QRect QtRectOf(const TableRect& area) {
    return QRect(QPoint(area.left, area.top),
                 QSize(area.right - area.left, area.bottom - area.top));
}

QtTextMeasure::QtTextMeasure(const QFont& font) : metrics(font) {
    for (unsigned char c = kFirstPrintable; c <= kLastPrintable; ++c) {
        asciiAdvances[c] = metrics.horizontalAdvance(QChar(c));
    }
}

int32_t QtTextMeasure::TextWidth(std::string_view text) const {
    int32_t width = 0;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // One byte outside printable ASCII may be part of a longer UTF-8 character, so the sum so
        // far is dropped and Qt measures the whole text.
        if (code < kFirstPrintable || code > kLastPrintable) {
            return metrics.horizontalAdvance(TextOf(text));
        }
        width += asciiAdvances[code];
    }
    return width;
}

void QtTableCanvas::FillRectangle(const TableRect& area, TableRgb colour) {
    if (area.right > area.left && area.bottom > area.top) {
        painter.fillRect(QtRectOf(area), ColourOf(colour));
    }
}

void QtTableCanvas::DrawLine(TablePoint from, TablePoint to, TableRgb colour) {
    // The end point stays undrawn: step back one pixel along the line.
    const int32_t endX = to.x - (to.x > from.x) + (to.x < from.x);
    const int32_t endY = to.y - (to.y > from.y) + (to.y < from.y);
    painter.setPen(QPen(ColourOf(colour), 1));
    painter.drawLine(from.x, from.y, endX, endY);
}

void QtTableCanvas::DrawText(TablePoint at, std::string_view text, TableRgb colour,
                             const TableRect& clip) {
    // The saved state brings back the caller's clip and pen; without it, later drawing would stay
    // cut to this cell.
    painter.save();
    painter.setClipRect(QtRectOf(clip));
    painter.setPen(ColourOf(colour));
    // Qt places text by its baseline, the model by its top edge, so the ascent is added.
    painter.drawText(at.x, at.y + measure.Ascent(), TextOf(text));
    painter.restore();
}

void QtTableCanvas::DrawPolygon(const std::vector<TablePoint>& corners, TableRgb colour) {
    QPolygon polygon;
    for (const TablePoint& corner : corners) {
        polygon << QPoint(corner.x, corner.y);
    }
    painter.setPen(QPen(ColourOf(colour), 1));
    painter.setBrush(ColourOf(colour));
    painter.drawPolygon(polygon);
    // The painter is shared by later calls, and a brush left set would fill their shapes.
    painter.setBrush(Qt::NoBrush);
}

}  // namespace mornik
