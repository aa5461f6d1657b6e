#include "engine/SavedVariable.h"

#include <memory>
#include <utility>

SavedVariable::SavedVariable(ScriptVariable& variable) : variable(&variable) {
    for (const ListItem* item = variable.GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        lines.AddTail(std::make_unique<TextLine>(static_cast<const TextLine*>(item)->GetText()));
    }
}

void SavedVariable::Restore() {
    variable->Clear();
    while (std::unique_ptr<ListItem> line = lines.RemoveHead()) {
        variable->AppendLine(static_cast<const TextLine&>(*line).GetText());
    }
}
