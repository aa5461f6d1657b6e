#pragma once

#include "foundation/ListItem.h"

class ProgramVariable;

// A variable named by a variable-list clause, kept for the statement that follows (not owned).
class PendingVariable : public ListItem {
public:
    explicit PendingVariable(ProgramVariable* variable) : variable(variable) {}

    ProgramVariable* variable;
};
