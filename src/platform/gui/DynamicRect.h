#pragma once

#include <cstdint>

namespace platform {

// A rectangle in client coordinates of a window, in pixels.
struct DynamicRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace platform
