#include "engine/ForLoopIterator.h"

#include "engine/ProgramVariable.h"

void ForLoopIterator::SetLoopVariable(const TextString& text) {
    variable->SetText(text);
}
