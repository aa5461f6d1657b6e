#pragma once

#include <cstdint>

#include "foundation/TextString.h"

class ActionEnvironment;
class ScriptVariable;

// Where MASK GENERATE and MASK SAVE write their lines: the base applies the run's CHANGE rules
// (unless switched off for the statement) and hands each line to WriteRaw of the channel.
class MaskOutput {
public:
    // changeRules is the run's environment when its CHANGE rules apply to this output, else
    // null. A given STATUS variable is set to "OK".
    MaskOutput(bool append, bool noChange, const ActionEnvironment* changeRules,
               ScriptVariable* statusVariable);
    MaskOutput(const MaskOutput&) = delete;
    MaskOutput& operator=(const MaskOutput&) = delete;
    virtual ~MaskOutput() = default;

    // Emits one line; false when the channel could not write it.
    virtual bool WriteLine(const TextString& text);
    // Ends the current output file and starts another (OUTPUT control lines); channels that do
    // not write files ignore it.
    virtual void SwitchOutput(const TextString& /*fileName*/, bool /*append*/, bool /*noReplace*/) {
    }
    virtual int32_t GetLineCount() const { return 0; }

protected:
    virtual bool WriteRaw(const TextString& text) = 0;
    void SetStatus(const TextString& text);
    bool IsAppending() const { return append; }

private:
    bool append;
    bool noChange;
    const ActionEnvironment* changeRules;
    ScriptVariable* statusVariable;
    // Reused for every line that the CHANGE rules rewrite.
    TextString changed;
};
