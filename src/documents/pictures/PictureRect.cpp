/*
 * Shrinks rectangles and sizes to a ratio of height to width, trimming one dimension equally on
 * both sides; a ratio of 0 changes nothing.
 */
#include "documents/pictures/PictureRect.h"

#include <cstdlib>

void FitRectToAspect(PictureRect& rect, double ratio) {
    if (ratio == 0) {
        return;
    }
    const double width = std::abs(static_cast<double>(rect.right) - rect.left);
    const double height = std::abs(static_cast<double>(rect.bottom) - rect.top);
    if (width == 0 || height == 0) {
        return;
    }
    const double own = height / width;
    if (own < ratio) {
        // A 200 by 100 rectangle with ratio 1 loses 50 on each side.
        const auto margin = static_cast<int32_t>(width - height / ratio) / 2;
        rect.left += margin;
        rect.right -= margin;
    } else if (own > ratio) {
        const auto margin = static_cast<int32_t>(height - ratio * width) / 2;
        rect.top += margin;
        rect.bottom -= margin;
    }
}

void FitSizeToAspect(PictureSize& size, double ratio) {
    PictureRect rect{0, 0, size.width, size.height};
    FitRectToAspect(rect, ratio);
    // A moved top shows that the height was trimmed; otherwise only the width can have changed.
    if (rect.top != 0) {
        size.height = rect.Height();
    } else {
        size.width = rect.Width();
    }
}
