#pragma once

#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"
#include "language/ScriptVariable.h"

// One variable saved by PUSH: the variable (not owned) and copies of its lines at that time.
class SavedVariable : public ListItem {
public:
    explicit SavedVariable(ScriptVariable& variable);

    // Clears the variable and moves the saved lines back into it.
    void Restore();

private:
    ScriptVariable* variable;
    LinkedList lines;
};
