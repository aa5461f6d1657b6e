/*
 * Copies a variable's lines for a later restore, which moves them back, or sets the saved number
 * when there was one.
 */
#include "engine/SavedVariable.h"

#include <memory>

void SavedVariable::CopyLines() {
    for (const ListItem* item = variable->GetLineList().GetFirst(); item != nullptr;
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
