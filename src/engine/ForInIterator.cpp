/*
 * Moves the pending values out of the environment into a list of its own, until the environment
 * returns null, then uses them up from the head, one for each pass of the loop.
 */
#include "engine/ForInIterator.h"

#include "engine/ProgramEnvironment.h"
#include "language/TextLine.h"

ForInIterator::ForInIterator(ScriptVariable* variable, int32_t level,
                             ProgramEnvironment& environment)
    : ForLoopIterator(variable, level) {
    while (std::unique_ptr<TextLine> value = environment.TakeForInValue()) {
        values.AddTail(std::move(value));
    }
}

bool ForInIterator::Next() {
    const std::unique_ptr<ListItem> value = values.RemoveHead();
    if (value == nullptr) {
        return false;
    }
    SetLoopVariable(static_cast<const TextLine&>(*value).GetText());
    return true;
}
