#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <array>
#include <string>

#include "programs/windowed/OutputCanvas.h"

class QPainter;

// Draws the log's pieces with a QPainter in one font, moved by an origin; without a painter it
// only measures them. Pieces outside the exposed rectangle are measured, not drawn. The fonts
// draw without kerning or ligatures, as the log was always drawn, so a text of printable ASCII
// characters is as wide as its characters' advances together: it is measured from a table of
// them rather than shaped, which took a view that a script logs into fast most of its time.
class OutputPainterCanvas final : public OutputCanvas {
public:
    OutputPainterCanvas(const QFont& font, QPainter* painter = nullptr, int originX = 0,
                        int originY = 0, const QRect& exposed = QRect());

    OutputTextSize DrawPiece(const OutputTextItem& piece, int x, int y) override;
    int OriginX() const override { return originX; }
    int OriginY() const override { return originY; }

private:
    // The text's width in the font of the metrics, with the table of its character advances.
    static int TextWidth(const std::string& text, const QFontMetrics& textMetrics,
                         std::array<qreal, 128>& advances);

    QFont font;
    QFont linkFont;
    QFontMetrics metrics;
    QFontMetrics linkMetrics;
    // The advances of the characters 32 to 126 in each font, filled at the first use; 0: not yet.
    std::array<qreal, 128> advances{};
    std::array<qreal, 128> linkAdvances{};
    QPainter* painter;
    int originX;
    int originY;
    QRect exposed;
};
