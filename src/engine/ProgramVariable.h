#pragma once

#include <cstdint>

#include "foundation/TextString.h"
#include "language/ScriptVariable.h"

class RunContext;
class VariableSymbol;

// The variable of a running script. A variable that is read before it was ever assigned asks
// the user for its value through the run's input window (the value prompt). After REGSAVE the
// variable is bound to the application profile and writes its value there whenever it changes.
class ProgramVariable final : public ScriptVariable {
public:
    // Both are kept without being owned; either may be null (no name, no prompt, no profile).
    ProgramVariable(VariableSymbol* symbol, RunContext* runContext)
        : ScriptVariable(symbol), runContext(runContext) {}

    void SetProfileSection(const TextString& section) override;

    RunContext* GetRunContext() const { return runContext; }
    // Called when the run ends: the variable no longer prompts or writes the profile. A
    // variable bound to the profile that then holds more lines than the profile keeps says so.
    void LeaveRunContext();

protected:
    void PromptWhenUnset(bool multiLine, int32_t lineCount) override;
    void FirstLineChanged() override;

private:
    void WarnOfLinesLeftOut();

    bool profileBound = false;
    TextString profileSection;
    RunContext* runContext;
};
