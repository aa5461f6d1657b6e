#pragma once

#include "engine/ProgramVariable.h"
#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"

// The variables saved by one PUSH, in the order the statement names them.
class ValueStackFrame : public ListItem {
public:
    void Save(ProgramVariable& variable);
    // Restores every saved variable in order; the saved lines are used up.
    void Restore();

private:
    LinkedList entries;
};
