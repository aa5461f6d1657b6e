#pragma once

#include <cstdint>

#include "foundation/LinkedList.h"
#include "language/ScriptVariable.h"

// One variable saved by PUSH: the variable (not owned) and copies of its lines at that time.
// A variable that holds a kept whole number is saved as that number, without copying text.
class SavedVariable {
public:
    explicit SavedVariable(ScriptVariable& variable);

    // Gives the variable its saved value back; the saved lines are moved into it.
    void Restore();

private:
    ScriptVariable* variable;
    bool savedNumber = false;
    int64_t number = 0;
    LinkedList lines;
};
