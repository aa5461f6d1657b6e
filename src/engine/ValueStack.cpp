#include "engine/ValueStack.h"

#include <memory>
#include <utility>

ValueStack::ValueStack(const TextString& stackName) : name(stackName) {
    NormaliseName(name);
}

void ValueStack::NormaliseName(TextString& name) {
    name.Trim();
    name.MakeUpper();
}

ValueStackFrame& ValueStack::PushFrame() {
    std::unique_ptr<ListItem> frame = spareFrames.RemoveHead();
    if (frame == nullptr) {
        frame = std::make_unique<ValueStackFrame>();
    }
    auto& pushed = static_cast<ValueStackFrame&>(*frame);
    frames.AddHead(std::move(frame));
    return pushed;
}

bool ValueStack::PullFrame() {
    std::unique_ptr<ListItem> frame = frames.RemoveHead();
    if (frame == nullptr) {
        return false;
    }
    static_cast<ValueStackFrame&>(*frame).Restore();
    spareFrames.AddHead(std::move(frame));
    return true;
}
