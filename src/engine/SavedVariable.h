#pragma once

#include <cstdint>

#include "foundation/LinkedList.h"
#include "language/ScriptVariable.h"

// One variable saved by PUSH: the variable (not owned) and copies of its lines at that time.
// A variable that holds a kept whole number is saved as that number, without copying text.
class SavedVariable {
public:
    explicit SavedVariable(ScriptVariable& variable) { Take(variable); }

    // Saves the variable's value in place of the value saved before, which must have been
    // restored.
    void Take(ScriptVariable& saving) {
        variable = &saving;
        savedNumber = saving.HasNumber();
        if (savedNumber) {
            number = static_cast<int64_t>(saving.GetNumber());
        } else {
            CopyLines();
        }
    }
    // Gives the variable its saved value back; the saved lines are moved into it.
    void Restore();

private:
    void CopyLines();

    ScriptVariable* variable = nullptr;
    bool savedNumber = false;
    int64_t number = 0;
    LinkedList lines;
};
