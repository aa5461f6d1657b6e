#pragma once

#include <cstdint>
#include <memory>

#include "engine/ValueStackFrame.h"
#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// A named stack of PUSH frames, the newest first.
class ValueStack : public ListItem {
public:
    // The name is kept trimmed and upper-cased (see NormaliseName).
    explicit ValueStack(const TextString& name);

    const TextString& GetName() const { return name; }
    ValueStackFrame& PushFrame();
    // Restores the newest frame's variables and drops the frame; false when the stack is
    // empty.
    bool PullFrame();
    int32_t GetFrameCount() const { return frames.GetCount(); }

    // Stack names ignore case and surrounding blanks.
    static void NormaliseName(TextString& name);

private:
    TextString name;
    LinkedList frames;
    // Frames pulled, kept for the next PUSH so that a PUSH allocates nothing it had before.
    LinkedList spareFrames;
};
