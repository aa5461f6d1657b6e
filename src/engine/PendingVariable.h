#pragma once

#include "foundation/ListItem.h"

class ScriptVariable;

// A variable named by a variable-list clause, kept for the statement that follows (not owned).
class PendingVariable : public ListItem {
public:
    explicit PendingVariable(ScriptVariable* variable) : variable(variable) {}

    ScriptVariable* variable;
};
