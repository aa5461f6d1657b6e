#pragma once

#include <cstdint>

#include "engine/ForLoopIterator.h"
#include "foundation/LinkedList.h"

// FOR name = LIST list: the lines the list had when the loop started, in order.
class ForListIterator : public ForLoopIterator {
public:
    ForListIterator(ScriptVariable* variable, int32_t level, ScriptVariable& list);

    bool Next() override;

private:
    // TextLine copies, the next value first.
    LinkedList lines;
};
