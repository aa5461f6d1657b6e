#include "engine/SavedVariable.h"

#include <memory>

SavedVariable::SavedVariable(ScriptVariable& variable) : variable(&variable) {
    if (variable.HasNumber()) {
        savedNumber = true;
        number = static_cast<int64_t>(variable.GetNumber());
        return;
    }
    for (const ListItem* item = variable.GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        lines.AddTail(std::make_unique<TextLine>(static_cast<const TextLine*>(item)->GetText()));
    }
}

void SavedVariable::Restore() {
    if (savedNumber) {
        variable->SetInteger(number);
    } else {
        variable->TakeLinesFrom(lines);
    }
}
