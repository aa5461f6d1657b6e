/*
 * Holds the values of one pass through a loop together with the loops nested below it, so that
 * loops and instances form a tree. Work on variables goes to the table and work on nested loops to
 * the list, and neither looks at an outer level.
 */
#pragma once

#include "documents/templates/MaskLoopList.h"
#include "documents/templates/MaskVariableTable.h"
#include "foundation/ListItem.h"

class MaskLoop;

// One instance of a loop: its own variables and nested loops.
class MaskLoopInstance : public ListItem {
public:
    explicit MaskLoopInstance(MaskLoop& owner) : owner(owner) {}

    MaskLoop& GetOwner() const { return owner; }
    MaskVariableTable& GetVariables() { return variables; }
    const MaskVariableTable& GetVariables() const { return variables; }
    MaskLoopList& GetNestedLoops() { return nestedLoops; }
    const MaskLoopList& GetNestedLoops() const { return nestedLoops; }

    void SetVariable(const TextString& name, const TextString& value) {
        variables.Set(name, value);
    }
    MaskLoop* FindNestedLoop(const TextString& name) const { return nestedLoops.Find(name); }
    // Passes this instance as the parent, so a loop created here points back to the instance whose
    // list holds it.
    MaskLoop& FindOrCreateNestedLoop(const TextString& name) {
        return nestedLoops.FindOrCreate(name, this);
    }
    void Substitute(TextString& text) const { variables.Substitute(text); }

private:
    MaskVariableTable variables;
    MaskLoopList nestedLoops;
    MaskLoop& owner;
};
