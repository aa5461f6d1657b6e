#include "language/ProgramValueStack.h"

#include <utility>

void ProgramValueStack::Push(std::unique_ptr<ProgramValue> value) {
    if (value == nullptr) {
        return;
    }
    if (depth == slots.size()) {
        slots.push_back(std::move(value));
    } else {
        slots[depth] = std::move(value);
    }
    ++depth;
}

std::unique_ptr<ProgramValue> ProgramValueStack::Pop() {
    return depth == 0 ? nullptr : std::move(slots[--depth]);
}

ProgramValue& ProgramValueStack::NewPlainSlot() {
    if (depth == slots.size()) {
        slots.push_back(nullptr);
    }
    slots[depth] = std::make_unique<ProgramValue>();
    return *slots[depth];
}
