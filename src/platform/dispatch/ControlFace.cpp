#include "platform/dispatch/ControlFace.h"

#include <cstdint>

namespace platform {

void DrawControlFace(ControlCanvas& canvas, const ControlRect& bounds, std::string_view caption) {
    canvas.DrawRectangle(bounds);
    canvas.SetTextAlignment(TextAlignment::CenterBaseline);
    // Summed in 64 bits: a container may pass bounds near the ends of the 32-bit range.
    const auto middle = [](int32_t low, int32_t high) {
        return static_cast<int32_t>((int64_t{low} + high) / 2);
    };
    canvas.DrawText(middle(bounds.left, bounds.right), middle(bounds.top, bounds.bottom), caption);
}

}  // namespace platform
