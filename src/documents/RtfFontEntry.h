#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// One font of an RTF font table.
struct RtfFontEntry {
    int32_t number = 0;
    TextString face;
    const char* family = "roman";
};
