#pragma once

#include <cstdint>
#include <string>

class OutputCanvas;

// A text colour as 0x00BBGGRR.
using OutputColour = uint32_t;

constexpr OutputColour OutputRgb(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<OutputColour>(red) | static_cast<OutputColour>(green) << 8 |
           static_cast<OutputColour>(blue) << 16;
}
constexpr uint8_t RedOf(OutputColour colour) {
    return colour & 0xFF;
}
constexpr uint8_t GreenOf(OutputColour colour) {
    return (colour >> 8) & 0xFF;
}
constexpr uint8_t BlueOf(OutputColour colour) {
    return (colour >> 16) & 0xFF;
}

// The colour argument that asks for the view's normal or link colour (-1).
inline constexpr OutputColour kDefaultOutputColour = 0xFFFFFFFF;

// Where a piece was last drawn, in client coordinates; both bounds belong to it. A piece not
// drawn yet is nowhere.
struct OutputRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// One piece of a log line: its text (no CR, no LF) in one colour. A piece with a non-zero value
// is a link: it is drawn underlined and hands its values back when clicked.
class OutputTextItem {
public:
    OutputTextItem(std::string text, OutputColour colour, int32_t value1, int32_t value2)
        : text(std::move(text)), colour(colour), value1(value1), value2(value2) {}

    const std::string& GetText() const { return text; }
    OutputColour GetColour() const { return colour; }
    bool IsLink() const { return value1 != 0 || value2 != 0; }
    int32_t GetValue1() const { return value1; }
    int32_t GetValue2() const { return value2; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    const OutputRect& GetRect() const { return rect; }

    // Draws the piece at (x, y) and keeps its size and where it went.
    void Layout(OutputCanvas& canvas, int x, int y);

private:
    std::string text;
    OutputColour colour;
    int32_t value1;
    int32_t value2;
    int width = 0;
    int height = 0;
    OutputRect rect;
};
