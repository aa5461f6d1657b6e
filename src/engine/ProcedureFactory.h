#pragma once

#include <functional>
#include <memory>

#include "language/grammar/GrammarTables.h"

class Action;

// A new object of the procedure class (statement, function or operator) of the id; null for an
// option setter's id or NONE.
std::unique_ptr<Action> MakeProcedure(ActionClassId id);

// Gives a test's own action for a class of the grammar, or null to keep the class.
using ActionStandIns = std::function<std::unique_ptr<Action>(ActionClassId)>;
