#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "language/ProgramValue.h"

// The value stack of a running program. The stack owns what is pushed until it is popped.
//
// The running operations push and pop in place: a pushed value is an empty plain value of the
// type that reuses the storage of an earlier one, and a popped value stays readable, owned by
// the stack, until the next push. So a step in a loop allocates nothing.
class ProgramValueStack {
public:
    void Push(std::unique_ptr<ProgramValue> value);
    // Null when the stack is empty.
    std::unique_ptr<ProgramValue> Pop();
    void Clear() { depth = 0; }

    ProgramValue& PushPlain(int32_t type) {
        ProgramValue* slot = depth < plainSlots ? slots[depth].get() : &NewPlainSlot();
        ++depth;
        slot->Reset(type);
        return *slot;
    }
    // Null when the stack is empty.
    ProgramValue* PopInPlace() { return depth == 0 ? nullptr : slots[--depth].get(); }
    // The value the given number of places below the top (0: the top); null beyond the bottom.
    ProgramValue* Peek(std::size_t belowTop) const {
        return belowTop < depth ? slots[depth - 1 - belowTop].get() : nullptr;
    }

private:
    // A new plain value in the slot at the depth.
    ProgramValue& NewPlainSlot();

    // The values below depth are on the stack; the ones above it are kept for reuse.
    std::vector<std::unique_ptr<ProgramValue>> slots;
    std::size_t depth = 0;
    // The slots below this hold plain values.
    std::size_t plainSlots = 0;
};
