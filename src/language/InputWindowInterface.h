#pragma once

#include <cstdint>

class ScriptVariable;

// The run's input window as the interpreter core uses it: the value prompt of a variable that
// is read before it was set queues an edit field and shows the window at once. The system
// statements' input window (INPUT) implements it; the run hands it to its RunContext.
class InputWindowInterface {
public:
    virtual ~InputWindowInterface() = default;

    // Queues an edit field whose entry is stored into the variable.
    virtual void AddField(ScriptVariable* variable, const char* prompt, bool file,
                          const char* suffix, bool number, bool password, bool multiLine,
                          int32_t lines) = 0;
    // Asks for every queued item and empties the queue; false when the user cancelled.
    virtual bool Show() = 0;
    // INPUT CANCEL's variable, which receives "TRUE" or "FALSE" instead of a cancel stopping
    // the program; null for none.
    virtual ScriptVariable* GetCancelVariable() const { return nullptr; }
};
