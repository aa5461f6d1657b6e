/*
 * Collects saved variables and restores them in the order they were saved.
 */
#include "engine/ValueStackFrame.h"

void ValueStackFrame::Save(ScriptVariable& variable) {
    entries.emplace_back(variable);
}

void ValueStackFrame::Restore() {
    for (SavedVariable& entry : entries) {
        entry.Restore();
    }
    entries.clear();
}
