#include "engine/ValueStackFrame.h"

#include <memory>

#include "engine/SavedVariable.h"

void ValueStackFrame::Save(ScriptVariable& variable) {
    entries.AddTail(std::make_unique<SavedVariable>(variable));
}

void ValueStackFrame::Restore() {
    for (ListItem* item = entries.GetFirst(); item != nullptr; item = item->GetNext()) {
        static_cast<SavedVariable*>(item)->Restore();
    }
}
