#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/SavedVariable.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"
#include "language/ScriptVariable.h"

// A named stack of PUSH frames. The variables saved by all frames lie side by side, the oldest
// frame's first, each frame's in the order the statement names them. The places of pulled
// frames are kept for later PUSHes, so that PUSH and PULL allocate nothing they had before.
class ValueStack : public ListItem {
public:
    // The name is kept trimmed and upper-cased (see NormaliseName).
    explicit ValueStack(const TextString& name);

    const TextString& GetName() const { return name; }
    // Starts a new frame, which Save fills.
    void PushFrame() { frameStarts.push_back(savedCount); }
    // Adds the variable's value to the newest frame.
    void Save(ScriptVariable& variable) {
        if (savedCount < saved.size()) {
            saved[savedCount].Take(variable);
        } else {
            saved.emplace_back(variable);
        }
        ++savedCount;
    }
    // Restores the newest frame's variables in order and drops the frame; false when the
    // stack is empty.
    bool PullFrame();
    int32_t GetFrameCount() const { return static_cast<int32_t>(frameStarts.size()); }

    // Stack names ignore case and surrounding blanks.
    static void NormaliseName(TextString& name);

private:
    TextString name;
    // The saved variables below savedCount belong to the frames; the ones above it are kept
    // for reuse and hold no lines.
    std::vector<SavedVariable> saved;
    std::size_t savedCount = 0;
    // Where each frame's variables begin, the oldest frame first.
    std::vector<std::size_t> frameStarts;
};
