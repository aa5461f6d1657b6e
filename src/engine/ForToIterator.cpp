#include "engine/ForToIterator.h"

bool ForToIterator::Next() {
    if (last < next) {
        return false;
    }
    valueText.Clear();
    valueText.AppendInt64(next);
    SetLoopVariable(valueText);
    ++next;
    return true;
}
