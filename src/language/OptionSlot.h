#pragma once

class ScriptVariable;

// A clause of a statement that names a variable (STATUS, INTO, LIST and the like): the variable
// once its setter ran, null while not given. The slot does not own the variable, which belongs to
// its symbol for the whole run. The statement's procedure takes it, which resets it.
class OptionSlot {
public:
    void Set(ScriptVariable* variable) { value = variable; }
    ScriptVariable* Take() {
        ScriptVariable* taken = value;
        value = nullptr;
        return taken;
    }
    ScriptVariable* Get() const { return value; }

private:
    ScriptVariable* value = nullptr;
};
