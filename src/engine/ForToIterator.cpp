/*
 * Stores the current number in the loop variable before advancing.
 */
#include "engine/ForToIterator.h"

#include "language/ScriptVariable.h"

bool ForToIterator::Next() {
    if (last < next) {
        return false;
    }
    GetLoopVariable()->SetInteger(next);
    ++next;
    return true;
}
