#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>

#include "programs/windowed/OutputCanvas.h"

class QPainter;

// Draws the log's pieces with a QPainter in one font, moved by an origin; without a painter it
// only measures them. Pieces outside the exposed rectangle are measured, not drawn.
class OutputPainterCanvas final : public OutputCanvas {
public:
    OutputPainterCanvas(const QFont& font, QPainter* painter = nullptr, int originX = 0,
                        int originY = 0, const QRect& exposed = QRect());

    OutputTextSize DrawPiece(const OutputTextItem& piece, int x, int y) override;
    int OriginX() const override { return originX; }
    int OriginY() const override { return originY; }

private:
    QFont font;
    QFont linkFont;
    QFontMetrics metrics;
    QFontMetrics linkMetrics;
    QPainter* painter;
    int originX;
    int originY;
    QRect exposed;
};
