#pragma once

#include "foundation/ListItem.h"

class MaskLoop;
class MaskLoopInstance;

// Where MASK LOOP / NEW / END stand: a loop and the instance that MASK CHANGE fills.
class MaskLoopCursor : public ListItem {
public:
    explicit MaskLoopCursor(MaskLoop& loop) : loop(loop) {}

    MaskLoopInstance* currentInstance = nullptr;
    MaskLoop& loop;
};
