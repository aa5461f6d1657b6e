#pragma once

#include <cstdint>

#include "programs/windowed/OutputTextItem.h"

// The colour both hosts give a log line of the engine by its message type: 1 navy, 2 green,
// 3 red, any other black.
OutputColour MessageColour(int32_t messageType);
