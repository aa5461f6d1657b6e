#pragma once

#include <memory>

#include "language/grammar/GrammarTables.h"

class Action;

// A new object of the procedure class (statement, function or operator) of the id; null for an
// option setter's id or NONE.
std::unique_ptr<Action> MakeProcedure(ActionClassId id);
