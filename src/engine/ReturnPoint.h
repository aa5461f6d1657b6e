#pragma once

#include <cstdint>

// Where a procedure returns to: the local label of a nesting level. It also remembers how many
// FOR loops were active at the call, so that a return from inside a loop of the procedure
// leaves that loop.
struct ReturnPoint {
    int32_t level;
    int32_t label;
    int32_t forLoopDepth;
};
