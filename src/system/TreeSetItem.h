#pragma once

#include "foundation/TextString.h"

class ScriptVariable;

// A SET clause of TREE ADD: the variable and the value it gets when the entry's procedure is
// called (the expression's text when the ADD ran).
struct TreeSetItem {
    TextString value;
    ScriptVariable* variable = nullptr;
};
