#pragma once

#include <cstdint>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class ScriptVariable;

// Base of the iterators of the FOR statements: each computes or collects the values its loop
// variable takes. The environment keeps the active loops, innermost first.
class ForLoopIterator : public ListItem {
public:
    // The variable is not owned; the level is the FOR statement's nesting level, to which
    // NEXT and EXITFOR jump.
    ForLoopIterator(ScriptVariable* variable, int32_t level) : variable(variable), level(level) {}

    // Assigns the next value to the loop variable and returns true; false when there is none
    // (the variable keeps its value).
    virtual bool Next() = 0;

    ScriptVariable* GetLoopVariable() const { return variable; }
    int32_t GetLevel() const { return level; }

protected:
    void SetLoopVariable(const TextString& text);

private:
    ScriptVariable* variable;
    int32_t level;
};
