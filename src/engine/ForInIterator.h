#pragma once

#include <cstdint>

#include "engine/ForLoopIterator.h"
#include "foundation/LinkedList.h"

class ProgramEnvironment;

// FOR name IN expression, expression ...: the values of the expressions in the order written.
class ForInIterator : public ForLoopIterator {
public:
    // Takes every pending FOR IN value out of the environment.
    ForInIterator(ScriptVariable* variable, int32_t level, ProgramEnvironment& environment);

    bool Next() override;

private:
    // TextLine items, the next value first.
    LinkedList values;
};
