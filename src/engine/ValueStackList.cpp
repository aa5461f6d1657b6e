#include "engine/ValueStackList.h"

#include <memory>

ValueStack* ValueStackList::Find(const TextString& name) const {
    // Most statements name no stack: the unnamed one is found without a text compared.
    if (name.IsEmpty()) {
        for (ListItem* item = GetFirst(); item != nullptr; item = item->GetNext()) {
            auto* stack = static_cast<ValueStack*>(item);
            if (stack->GetName().IsEmpty()) {
                return stack;
            }
        }
        return nullptr;
    }
    TextString wanted = name;
    ValueStack::NormaliseName(wanted);
    for (ListItem* item = GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* stack = static_cast<ValueStack*>(item);
        if (stack->GetName().IsEqual(wanted.GetText(), true)) {
            return stack;
        }
    }
    return nullptr;
}

ValueStackFrame& ValueStackList::PushFrame(const TextString& name) {
    ValueStack* stack = Find(name);
    if (stack == nullptr) {
        stack = AppendItem(std::make_unique<ValueStack>(name));
    }
    return stack->PushFrame();
}

void ValueStackList::Pull(const TextString& name, bool clear) {
    ValueStack* stack = Find(name);
    if (stack == nullptr) {
        return;
    }
    if (clear) {
        std::unique_ptr<ListItem> removed = Remove(stack);
        return;
    }
    stack->PullFrame();
}

int32_t ValueStackList::GetStackSize(const TextString& name) const {
    const ValueStack* stack = Find(name);
    return stack != nullptr ? stack->GetFrameCount() : 0;
}
