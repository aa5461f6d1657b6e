/*
 * Moves owned values in and out of the slots, and readies slots that PushPlain cannot reuse
 * unchecked.
 */
#include "language/ProgramValueStack.h"

#include <algorithm>
#include <utility>

void ProgramValueStack::Push(std::unique_ptr<ProgramValue> value) {
    if (value == nullptr) {
        return;
    }
    if (!value->IsPlainValue()) {
        // A variable pushed at depth 2 caps plainSlots at 2.
        plainSlots = std::min(plainSlots, depth);
    }
    if (depth == slots.size()) {
        slots.push_back(std::move(value));
    } else {
        slots[depth] = std::move(value);
    }
    ++depth;
}

std::unique_ptr<ProgramValue> ProgramValueStack::Pop() {
    if (depth == 0) {
        return nullptr;
    }
    --depth;
    // The move below leaves this slot null, so PushPlain must recheck it.
    plainSlots = std::min(plainSlots, depth);
    return std::move(slots[depth]);
}

ProgramValue& ProgramValueStack::NewPlainSlot() {
    if (depth == slots.size()) {
        slots.push_back(nullptr);
    }
    std::unique_ptr<ProgramValue>& slot = slots[depth];
    if (slot == nullptr || !slot->IsPlainValue()) {
        slot = std::make_unique<ProgramValue>();
    }
    // Grows only from the boundary, so no unchecked slot falls below it.
    if (plainSlots == depth) {
        ++plainSlots;
    }
    return *slot;
}
