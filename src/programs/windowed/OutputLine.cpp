/*
 * Walks a line's pieces from left to right to place, measure, write or search them. Layout moves
 * the pieces' own rectangles, while Measure changes only the line's size.
 */
#include "programs/windowed/OutputLine.h"

#include <algorithm>

#include "programs/windowed/OutputCanvas.h"

void OutputLine::Layout(OutputCanvas& canvas, int y) {
    int x = 0;
    height = 0;
    for (OutputTextItem& piece : pieces) {
        piece.Layout(canvas, x, y);
        x += piece.GetWidth();
        height = std::max(height, piece.GetHeight());
    }
    width = x;
}

void OutputLine::Measure(OutputCanvas& canvas) {
    width = 0;
    height = 0;
    for (const OutputTextItem& piece : pieces) {
        // The width so far serves as x: pieces 30 and 20 wide are measured at 0 and 30, and the
        // line becomes 50 wide.
        const OutputTextSize size = canvas.DrawPiece(piece, width, 0);
        width += size.width;
        height = std::max(height, size.height);
    }
}

void OutputLine::Write(std::string& out) const {
    for (const OutputTextItem& piece : pieces) {
        out += piece.GetText();
    }
    out += "\r\n";
}

void OutputLine::AppendText(std::string& text) const {
    text.clear();
    for (const OutputTextItem& piece : pieces) {
        text += piece.GetText();
    }
}

const OutputTextItem* OutputLine::HitTest(int x, int y) const {
    for (const OutputTextItem& piece : pieces) {
        if (piece.IsLink() && piece.GetRect().Contains(x, y)) {
            return &piece;
        }
    }
    return nullptr;
}
