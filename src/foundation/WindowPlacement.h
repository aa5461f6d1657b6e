#pragma once

#include <cstdint>

#include "foundation/PlacedWindow.h"
#include "foundation/ProfileInteger.h"
#include "foundation/ProfileStore.h"

// The position and size of a window, kept in a profile under a prefix followed by "Left",
// "Top", "Height" and "Width".
class WindowPlacement {
public:
    // Marks a value that has never been stored.
    static constexpr int32_t kUnset = INT32_MIN;

    // Reads the four values; the profile must outlive this object.
    void Load(ProfileStore& profile, const char* prefix);
    // Moves the window to the stored placement; nothing when the window is null or minimised
    // or a value was never stored.
    void Apply(PlacedWindow* window) const;
    // Stores the window's placement; nothing when the window is null or minimised.
    void Save(const PlacedWindow* window);

    int32_t GetLeft() const { return left.GetValue(); }
    int32_t GetTop() const { return top.GetValue(); }
    int32_t GetHeight() const { return height.GetValue(); }
    int32_t GetWidth() const { return width.GetValue(); }

private:
    ProfileInteger left;
    ProfileInteger top;
    ProfileInteger height;
    ProfileInteger width;
};
