/*
 * Sends each mask line to the end of a script variable and counts it; unless appending,
 * constructing the object already empties the variable.
 */
#include "documents/templates/MaskVariableOutput.h"

#include "language/ScriptVariable.h"

MaskVariableOutput::MaskVariableOutput(ScriptVariable& target, bool append, bool noChange,
                                       const ActionEnvironment* changeRules,
                                       ScriptVariable* statusVariable)
    : MaskOutput(append, noChange, changeRules, statusVariable), target(target) {
    if (!append) {
        target.Clear();
    }
}

bool MaskVariableOutput::WriteRaw(const TextString& text) {
    target.AppendLine(text);
    // Lines the variable held before are not counted.
    ++linesWritten;
    return true;
}
