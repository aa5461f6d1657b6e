#pragma once

#include "engine/ProgramVariable.h"
#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"

// One variable saved by PUSH: the variable (not owned) and copies of its lines at that time.
class SavedVariable : public ListItem {
public:
    explicit SavedVariable(ProgramVariable& variable);

    // Clears the variable and moves the saved lines back into it.
    void Restore();

private:
    ProgramVariable* variable;
    LinkedList lines;
};
