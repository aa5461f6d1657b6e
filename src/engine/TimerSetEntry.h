#pragma once

#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"

class ScriptVariable;

// One clause of the SET part of TIMER AT: the variable and the lines (TextLine items) it
// receives each time the event's procedure is called.
class TimerSetEntry : public ListItem {
public:
    explicit TimerSetEntry(ScriptVariable* variable) : variable(variable) {}

    // Clears the variable and appends the lines in order.
    void Assign() const;

    ScriptVariable* const variable;
    LinkedList lines;
};
