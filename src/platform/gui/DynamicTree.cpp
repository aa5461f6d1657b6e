/*
 * Lets a tree with kFill ignore the place the layout gives it and cover the client size last
 * passed to FitToClient, 0 by 0 before the first call.
 */
#include "platform/gui/DynamicTree.h"

namespace platform {

void DynamicTree::Move(int32_t x, int32_t width, int32_t y, int32_t height) {
    if (Fills()) {
        rect = {0, 0, clientWidth, clientHeight};
    } else {
        DynamicControl::Move(x, width, y, height);
    }
}

void DynamicTree::FitToClient(int32_t width, int32_t height) {
    clientWidth = width;
    clientHeight = height;
    if (Fills()) {
        rect = {0, 0, width, height};
    }
}

}  // namespace platform
