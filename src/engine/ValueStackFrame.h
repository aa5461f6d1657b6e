#pragma once

#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"
#include "language/ScriptVariable.h"

// The variables saved by one PUSH, in the order the statement names them.
class ValueStackFrame : public ListItem {
public:
    void Save(ScriptVariable& variable);
    // Restores every saved variable in order; the saved lines are used up.
    void Restore();

private:
    LinkedList entries;
};
