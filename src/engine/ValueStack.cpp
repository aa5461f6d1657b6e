#include "engine/ValueStack.h"

#include <utility>

ValueStack::ValueStack(const TextString& stackName) : name(stackName) {
    NormaliseName(name);
}

void ValueStack::NormaliseName(TextString& name) {
    name.Trim();
    name.MakeUpper();
}

ValueStackFrame& ValueStack::PushFrame() {
    return *frames.AppendFirst(std::make_unique<ValueStackFrame>());
}

std::unique_ptr<ValueStackFrame> ValueStack::PopFrame() {
    std::unique_ptr<ListItem> frame = frames.RemoveHead();
    return std::unique_ptr<ValueStackFrame>(static_cast<ValueStackFrame*>(frame.release()));
}
