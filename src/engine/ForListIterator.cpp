#include "engine/ForListIterator.h"

#include <memory>

#include "language/ScriptVariable.h"
#include "language/TextLine.h"

ForListIterator::ForListIterator(ScriptVariable* variable, int32_t level, ScriptVariable& list)
    : ForLoopIterator(variable, level) {
    for (const ListItem* item = list.GetLines().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        lines.AddTail(std::make_unique<TextLine>(static_cast<const TextLine*>(item)->GetText()));
    }
}

bool ForListIterator::Next() {
    const std::unique_ptr<ListItem> line = lines.RemoveHead();
    if (line == nullptr) {
        return false;
    }
    SetLoopVariable(static_cast<const TextLine&>(*line).GetText());
    return true;
}
