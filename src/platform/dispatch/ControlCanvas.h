#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// A rectangle in device units; right and bottom lie just outside it.
struct ControlRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const ControlRect&, const ControlRect&) = default;
};

// How DrawText places its text relative to the point it is given.
enum class TextAlignment {
    LeftTop,         // the point is the top left corner of the text (the initial alignment)
    CenterBaseline,  // the point is the middle of the text's baseline
};

// The surface a component draws its face on when a container shows it.
class ControlCanvas {
public:
    virtual ~ControlCanvas() = default;

    // Frames the rectangle with a thin black line and fills its inside white.
    virtual void DrawRectangle(const ControlRect& bounds) = 0;
    virtual void SetTextAlignment(TextAlignment alignment) = 0;
    virtual void DrawText(int32_t x, int32_t y, std::string_view text) = 0;
};

}  // namespace platform
