/*
 * Passes a line to the channel's WriteRaw, either as it is or after the CHANGE rules have
 * rewritten it.
 */
#include "documents/templates/MaskOutput.h"

#include "language/ActionEnvironment.h"
#include "language/ScriptVariable.h"

MaskOutput::MaskOutput(bool append, bool noChange, const ActionEnvironment* changeRules,
                       ScriptVariable* statusVariable)
    : append(append), noChange(noChange), changeRules(changeRules), statusVariable(statusVariable) {
    SetStatus("OK");
}

bool MaskOutput::WriteLine(const TextString& text) {
    if (changeRules == nullptr || noChange) {
        return WriteRaw(text);
    }
    // The rules work on a copy because the caller's text is const and may be used again.
    changed = text;
    changeRules->ApplyChangeRules(changed);
    return WriteRaw(changed);
}

void MaskOutput::SetStatus(const TextString& text) {
    if (statusVariable != nullptr) {
        statusVariable->SetText(text);
    }
}
