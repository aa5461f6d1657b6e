#pragma once

#include "language/SemanticProcedure.h"
#include "language/VariableSymbol.h"

// Pushes a reference to the variable of its symbol.
class PushVariableOperation : public SemanticProcedure {
public:
    explicit PushVariableOperation(VariableSymbol* symbol) : symbol(symbol) {}

    void Execute(ProgramLanguageCode& program) override;
    TextString GetName() const override;
    VariableSymbol* GetSymbol() const { return symbol; }

private:
    VariableSymbol* symbol;
};
