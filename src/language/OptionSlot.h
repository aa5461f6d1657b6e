#pragma once

class ProgramVariable;

// A clause of a statement that names a variable (STATUS, INTO, LIST and the like): the variable
// once its setter ran, null while not given. The slot does not own the variable, which belongs to
// its symbol for the whole run. The statement's procedure takes it, which resets it.
class OptionSlot {
public:
    void Set(ProgramVariable* variable) { value = variable; }
    ProgramVariable* Take() {
        ProgramVariable* taken = value;
        value = nullptr;
        return taken;
    }
    ProgramVariable* Get() const { return value; }

private:
    ProgramVariable* value = nullptr;
};
