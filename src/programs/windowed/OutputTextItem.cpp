/*
 * Has the canvas draw the piece, then derives its rectangle from the size returned.
 */
#include "programs/windowed/OutputTextItem.h"

#include "programs/windowed/OutputCanvas.h"

void OutputTextItem::Layout(OutputCanvas& canvas, int x, int y) {
    const OutputTextSize size = canvas.DrawPiece(*this, x, y);
    width = size.width;
    height = size.height;
    // Read after DrawPiece, which may move the origin when it turns a printed page.
    const int left = x + canvas.OriginX();
    const int top = y + canvas.OriginY();
    rect = OutputRect{left, top, left + width, top + height};
}
