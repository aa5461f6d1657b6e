#pragma once

#include <memory>

#include "foundation/TextString.h"
#include "language/SemanticProcedure.h"

// One step of a translated program. A step either owns its operation (the built-in pushes and
// labels the translator creates) or refers to a rule's procedure, which the grammar owns.
class ProgramElement {
public:
    explicit ProgramElement(std::unique_ptr<SemanticProcedure> owned)
        : operation(owned.get()), ownedOperation(std::move(owned)) {}
    explicit ProgramElement(SemanticProcedure* borrowed) : operation(borrowed) {}

    SemanticProcedure* GetOperation() const { return operation; }
    bool OwnsOperation() const { return ownedOperation != nullptr; }
    // The operation's name, empty when there is none.
    TextString GetProcedureName() const {
        return operation == nullptr ? TextString() : operation->GetName();
    }

private:
    SemanticProcedure* operation;
    std::unique_ptr<SemanticProcedure> ownedOperation;
};
