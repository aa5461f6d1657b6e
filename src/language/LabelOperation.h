#pragma once

#include <cstdint>

#include "language/SemanticProcedure.h"
#include "language/VariableSymbol.h"

// A jump target. A local label belongs to one parse of an alternative and is found by its level
// number and local number; a procedure label is found through its symbol.
class LabelOperation : public SemanticProcedure {
public:
    // A local label.
    LabelOperation(int32_t localNumber, int32_t levelNumber)
        : localNumber(localNumber), levelNumber(levelNumber) {}
    // A procedure label.
    explicit LabelOperation(VariableSymbol* symbol) : symbol(symbol) {}

    void Execute(ProgramLanguageCode& /*program*/) override {}
    bool IsLabel() const override { return true; }
    TextString GetName() const override;

    int32_t GetLocalNumber() const { return localNumber; }
    // The procedure's symbol, null for a local label.
    VariableSymbol* GetSymbol() const { return symbol; }

private:
    int32_t localNumber = 0;
    int32_t levelNumber = 0;
    VariableSymbol* symbol = nullptr;
};
