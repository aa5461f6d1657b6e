#pragma once

#include <cstdint>
#include <string>

namespace mornik {

struct PaneSize {
    int32_t width = 0;
    int32_t height = 0;
};

struct PanePoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct PaneColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const PaneColour&) const = default;
};

// The scrolling view a message pane draws into, as the pane sees it; sizes are in pixels.
class MessagePaneView {
public:
    virtual ~MessagePaneView() = default;

    // The average character width and the text height of the view's font.
    virtual PaneSize FontSize() const = 0;
    virtual PaneSize MeasureText(const std::string& text) const = 0;
    virtual int32_t ClientHeight() const = 0;
    virtual PanePoint ScrollPosition() const = 0;
    // The scrolled area and the step of one line.
    virtual void SetScrollSizes(PaneSize total, PaneSize line) = 0;
    virtual void ScrollTo(PanePoint position) = 0;
    // Repaints: at once when the last painting is a tenth of a second old, else soon after,
    // so that a long run of lines costs at most ten paintings a second.
    virtual void Repaint() = 0;
};

// What the pane's Draw paints on.
class MessagePaneCanvas {
public:
    virtual ~MessagePaneCanvas() = default;
    virtual void DrawText(PanePoint at, const std::string& text, PaneColour colour) = 0;
};

}  // namespace mornik
