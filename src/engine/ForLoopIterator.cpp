/*
 * Hands the value an iterator chose to its loop variable.
 */
#include "engine/ForLoopIterator.h"

#include "language/ScriptVariable.h"

void ForLoopIterator::SetLoopVariable(const TextString& text) {
    variable->SetText(text);
}
