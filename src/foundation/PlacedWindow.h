#pragma once

#include <cstdint>

// What a saved window placement needs of a window. The windowing layer implements it for its
// windows.
class PlacedWindow {
public:
    virtual ~PlacedWindow() = default;

    virtual bool IsMinimized() const = 0;
    // The window's frame in screen coordinates.
    virtual void GetFrameRect(int32_t& left, int32_t& top, int32_t& right,
                              int32_t& bottom) const = 0;
    // Moves and sizes the window without changing its stacking order.
    virtual void MoveTo(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
};
