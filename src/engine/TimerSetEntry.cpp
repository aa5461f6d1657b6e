/*
 * Refills the entry's variable from its stored lines, which stay in place for the next call.
 */
#include "engine/TimerSetEntry.h"

#include "language/ScriptVariable.h"
#include "language/TextLine.h"

void TimerSetEntry::Assign() const {
    variable->Clear();
    for (const ListItem* line = lines.GetFirst(); line != nullptr; line = line->GetNext()) {
        variable->AppendLine(static_cast<const TextLine*>(line)->GetText());
    }
}
