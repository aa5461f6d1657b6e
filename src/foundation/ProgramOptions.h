#pragma once

#include <memory>

#include "foundation/LinkedList.h"
#include "foundation/ProgramOption.h"
#include "foundation/TextLineWriter.h"
#include "foundation/TextString.h"

// Named, typed options read from a control file of lines such as
//     name="value"          name(index)="value"
//     [if name="value"]     [if name<>"value"]
// A condition line switches reading on or off until the next condition line. Values may refer
// to other options as %name%. The table owns its options.
class ProgramOptions {
public:
    // Appends a definition and returns it.
    ProgramOption* AppendItem(std::unique_ptr<ProgramOption> option);
    const ProgramOption* GetFirstOption() const {
        return static_cast<const ProgramOption*>(options.GetFirst());
    }

    // The first option of that name (compared exactly), or null.
    ProgramOption* Find(const char* name) const;
    // Replaces every %name% that names an option by the option's stored value, scanning from
    // the end; inserted text is not scanned again and unknown names stay as they are.
    void ExpandReferences(TextString& text) const;
    // The option's value with its references expanded; "" for an unknown name. The text stays
    // valid until the next call.
    const char* GetOptionValue(const char* name);
    bool SetOptionValue(const char* name, const char* value);
    bool SetIndexedOptionValue(const char* name, const char* index, const char* value);
    const OptionIndexedValue* GetFirstIndexedValue(const char* name) const;

    // Applies an assignment line; false when the line is no assignment. Unknown names are
    // ignored.
    bool ParseLine(const char* line);
    // Recognises a condition line and evaluates it into result; false when the line is none.
    bool EvaluateCondition(const char* line, bool& result);
    // Reads a control file (empty name: the standard input). False when it cannot be opened, a
    // line is neither empty, a comment, a condition nor an assignment (every line is still
    // read), or a device or FIFO gives a line beyond the bound (the reading ends there).
    bool ReadControlFile(const char* fileName);
    // Explains the control-file format and lists the options with their types and defaults.
    void WriteUsage(TextLineWriter& writer) const;

private:
    LinkedList options;
    TextString expandedValue;
};
