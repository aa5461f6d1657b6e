#pragma once

#include <cstdint>

// One colour of an RTF colour table.
struct RtfColorEntry {
    int32_t number = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};
