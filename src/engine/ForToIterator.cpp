#include "engine/ForToIterator.h"

#include "foundation/TextString.h"

bool ForToIterator::Next() {
    if (last < next) {
        return false;
    }
    TextString text;
    text.AppendInt64(next);
    SetLoopVariable(text);
    ++next;
    return true;
}
