#pragma once

#include <cstdint>

#include "foundation/TextString.h"
#include "language/SemanticProcedure.h"

// One step of a translated program. The operation is either one of the built-in pushes and
// labels, which the program owns, or a rule's procedure, which the grammar store owns; the step
// itself owns nothing, so steps are plain values kept side by side.
class ProgramElement {
public:
    ProgramElement(SemanticProcedure* operation, bool builtIn, bool label = false)
        : operation(operation), builtIn(builtIn ? 1 : 0), label(label ? 1 : 0) {}

    SemanticProcedure* GetOperation() const { return operation; }
    // True for the program's own operations, false for a rule's procedure.
    bool IsBuiltIn() const { return builtIn != 0; }
    // A jump target, which does nothing when it runs.
    bool IsLabel() const { return label != 0; }
    // The operation's name, empty when there is none.
    TextString GetProcedureName() const {
        return operation == nullptr ? TextString() : operation->GetName();
    }

private:
    SemanticProcedure* operation;
    uint8_t builtIn;
    uint8_t label;
};
