#pragma once

#include <vector>

#include "engine/SavedVariable.h"
#include "foundation/ListItem.h"
#include "language/ScriptVariable.h"

// The variables saved by one PUSH, in the order the statement names them.
class ValueStackFrame : public ListItem {
public:
    void Save(ScriptVariable& variable);
    // Restores every saved variable in order; the saved lines are used up and the frame is
    // left empty, ready for another PUSH.
    void Restore();

private:
    std::vector<SavedVariable> entries;
};
