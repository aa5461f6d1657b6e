#pragma once

#include <string_view>

#include "platform/dispatch/ControlCanvas.h"

namespace platform {

// The face of a control without a user interface of its own: the bounds framed, and the
// caption written with its baseline centred on their middle point.
void DrawControlFace(ControlCanvas& canvas, const ControlRect& bounds, std::string_view caption);

}  // namespace platform
