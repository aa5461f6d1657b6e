/*
 * Carries a window's frame between a profile and the window itself: Load fills the four values,
 * Apply moves the window to them, and Save takes them back from the window's frame.
 */
#include "foundation/WindowPlacement.h"

#include <algorithm>

#include "foundation/TextString.h"

namespace {

// The distance between two coordinates, kept inside the 32-bit range.
int32_t Extent(int32_t a, int32_t b) {
    // Subtracting in 64 bits avoids overflow: -2000000000 and 2000000000 lie 4000000000 apart,
    // which is then capped at 2147483647.
    const int64_t extent = std::max<int64_t>(a, b) - std::min<int64_t>(a, b);
    return static_cast<int32_t>(std::min<int64_t>(extent, INT32_MAX));
}

void LoadValue(ProfileInteger& value, ProfileStore& profile, const char* prefix, const char* name) {
    TextString key(prefix);
    key.Append(name);
    value.Load(profile, key.GetText(), WindowPlacement::kUnset);
}

}  // namespace

void WindowPlacement::Load(ProfileStore& profile, const char* prefix) {
    LoadValue(height, profile, prefix, "Height");
    LoadValue(width, profile, prefix, "Width");
    LoadValue(top, profile, prefix, "Top");
    LoadValue(left, profile, prefix, "Left");
}

void WindowPlacement::Apply(PlacedWindow* window) const {
    if (window == nullptr || window->IsMinimized()) {
        return;
    }
    // One missing value cancels the whole move, so a window is never placed from a mix of stored
    // values and the kUnset mark.
    for (int32_t value : {GetLeft(), GetTop(), GetHeight(), GetWidth()}) {
        if (value == kUnset) {
            return;
        }
    }
    window->MoveTo(GetLeft(), GetTop(), GetWidth(), GetHeight());
}

void WindowPlacement::Save(const PlacedWindow* window) {
    if (window == nullptr || window->IsMinimized()) {
        return;
    }
    int32_t x1, y1, x2, y2;
    window->GetFrameRect(x1, y1, x2, y2);
    // The corners may come in either order: x1 = 300 and x2 = 100 give left 100 and width 200.
    left.Set(std::min(x1, x2));
    top.Set(std::min(y1, y2));
    height.Set(Extent(y1, y2));
    width.Set(Extent(x1, x2));
}
