#pragma once

#include <cstdint>

#include "engine/ValueStack.h"
#include "foundation/LinkedList.h"
#include "foundation/TextString.h"
#include "language/FamilyState.h"

// The run's named stacks of PUSH and PULL, in order of creation.
class ValueStackList : public LinkedList, public FamilyState {
public:
    // The stack whose name equals the given one trimmed and upper-cased, or null.
    ValueStack* Find(const TextString& name) const;
    // The named stack with a new frame begun on it; the stack is made when missing.
    ValueStack& PushFrame(const TextString& name);
    // Restores the variables of the newest frame and drops it; with clear, deletes the whole
    // stack and restores nothing. A missing or empty stack does nothing.
    void Pull(const TextString& name, bool clear);
    // The number of frames; 0 for a missing stack.
    int32_t GetStackSize(const TextString& name) const;

private:
    // The stack without a name, which most statements use; null while there is none.
    ValueStack* unnamed = nullptr;
};
