#pragma once

#include <cstdint>

#include "documents/templates/MaskOutput.h"

// Appends a mask's lines to a script variable, which is emptied first unless appending.
class MaskVariableOutput : public MaskOutput {
public:
    MaskVariableOutput(ScriptVariable& target, bool append, bool noChange,
                       const ActionEnvironment* changeRules, ScriptVariable* statusVariable);

    int32_t GetLineCount() const override { return linesWritten; }

protected:
    bool WriteRaw(const TextString& text) override;

private:
    ScriptVariable& target;
    int32_t linesWritten = 0;
};
