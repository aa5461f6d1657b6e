#pragma once

class OutputTextItem;

// The size of a drawn piece of text.
struct OutputTextSize {
    int width = 0;
    int height = 0;
};

// What the log's lines are drawn on: the screen, a printer page, or a measuring stand-in.
class OutputCanvas {
public:
    virtual ~OutputCanvas() = default;

    // Draws the piece's text with its top-left corner at (x, y) in its colour, underlined when
    // it is a link, and returns the size of the text.
    virtual OutputTextSize DrawPiece(const OutputTextItem& piece, int x, int y) = 0;
    // Where the point (0, 0) of the drawing lies in client coordinates.
    virtual int OriginX() const = 0;
    virtual int OriginY() const = 0;
};
