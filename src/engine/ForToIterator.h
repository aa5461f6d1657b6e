#pragma once

#include <cstdint>

#include "engine/ForLoopIterator.h"

// FOR name = first TO last: the whole numbers from first up to last, in steps of 1. The next
// value is kept in 64 bits so that a loop up to the largest 32-bit number ends.
class ForToIterator : public ForLoopIterator {
public:
    ForToIterator(ScriptVariable* variable, int32_t level, int32_t first, int32_t last)
        : ForLoopIterator(variable, level), next(first), last(last) {}

    bool Next() override;

private:
    int64_t next;
    int64_t last;
};
