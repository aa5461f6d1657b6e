/*
 * Looks up, creates and deletes stacks by name. The other methods all go through Find, which
 * answers a blank name from the unnamed pointer instead of walking the list.
 */
#include "engine/ValueStackList.h"

#include <memory>

ValueStack* ValueStackList::Find(const TextString& name) const {
    // Spares the unnamed stack the copy and normalising below.
    if (name.IsEmpty()) {
        return unnamed;
    }
    TextString wanted = name;
    ValueStack::NormaliseName(wanted);
    if (wanted.IsEmpty()) {
        return unnamed;
    }
    for (ListItem* item = GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* stack = static_cast<ValueStack*>(item);
        if (stack->GetName().IsEqual(wanted.GetText(), true)) {
            return stack;
        }
    }
    return nullptr;
}

ValueStack& ValueStackList::PushFrame(const TextString& name) {
    ValueStack* stack = Find(name);
    if (stack == nullptr) {
        stack = AppendItem(std::make_unique<ValueStack>(name));
        // Tests the stored name, because a name of blanks becomes empty only once the constructor
        // has normalised it.
        if (stack->GetName().IsEmpty()) {
            unnamed = stack;
        }
    }
    stack->PushFrame();
    return *stack;
}

void ValueStackList::Pull(const TextString& name, bool clear) {
    ValueStack* stack = Find(name);
    if (stack == nullptr) {
        return;
    }
    if (clear) {
        // Find would otherwise go on returning the deleted stack.
        if (stack == unnamed) {
            unnamed = nullptr;
        }
        // Takes over ownership, so the stack is destroyed on return.
        std::unique_ptr<ListItem> removed = Remove(stack);
        return;
    }
    stack->PullFrame();
}

int32_t ValueStackList::GetStackSize(const TextString& name) const {
    const ValueStack* stack = Find(name);
    return stack != nullptr ? stack->GetFrameCount() : 0;
}
