#pragma once

#include <QFont>
#include <QFontMetrics>

#include "programs/windowed/OutputCanvas.h"

class QPainter;
class QPrinter;

// Prints the log's pieces on a printer in the painter's font, one line after the other; a line
// that does not fit on the page any more starts the next page.
class OutputPrintCanvas final : public OutputCanvas {
public:
    OutputPrintCanvas(QPrinter& printer, QPainter& painter);

    OutputTextSize DrawPiece(const OutputTextItem& piece, int x, int y) override;
    int OriginX() const override { return 0; }
    int OriginY() const override { return -pageTop; }

private:
    QPrinter& printer;
    QPainter& painter;
    QFont font;
    QFont linkFont;
    QFontMetrics metrics;
    QFontMetrics linkMetrics;
    int pageHeight;
    int pageTop = 0;
};
