#pragma once

#include <cstdint>

// A rectangle of a window or image: right and bottom lie just outside it.
struct PictureRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

struct PictureSize {
    int32_t width = 0;
    int32_t height = 0;
};

// Centres the largest rectangle of the ratio (height / width) inside the rectangle; nothing for
// a ratio of 0 or an empty rectangle.
void FitRectToAspect(PictureRect& rect, double ratio);
// Shrinks the height or the width of the size to the ratio.
void FitSizeToAspect(PictureSize& size, double ratio);
