#pragma once

#include <cstdint>
#include <string>

class OutputCanvas;
class OutputTextItem;

// A line of the log as the view sees it: drawn, written and read as text.
class OutputItem {
public:
    virtual ~OutputItem() = default;

    // Draws the line with its top at y and keeps its height and width.
    virtual void Layout(OutputCanvas& canvas, int y) = 0;
    // Measures the line on a canvas that draws nothing and keeps its height and width; where
    // its pieces were last drawn stays as it was.
    virtual void Measure(OutputCanvas& canvas) = 0;
    // Appends the line's text and CR LF to `out`.
    virtual void Write(std::string& out) const = 0;
    // Replaces `text` with the line's text.
    virtual void AppendText(std::string& text) const = 0;
    // The link piece under the point, if any.
    virtual const OutputTextItem* HitTest(int x, int y) const;

    int GetHeight() const { return height; }
    int GetWidth() const { return width; }
    // Where the log placed the line's top when it measured it.
    int64_t GetTop() const { return top; }
    void SetTop(int64_t y) { top = y; }

protected:
    int height = 0;
    int width = 0;

private:
    int64_t top = 0;
};
