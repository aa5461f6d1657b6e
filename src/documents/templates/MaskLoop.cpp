/*
 * Creates a loop's instances and steps through them: NewInstance hands each to the loop's own list
 * and returns a plain pointer, and GetNextInstance answers null with null.
 */
#include "documents/templates/MaskLoop.h"

#include "documents/templates/MaskLoopInstance.h"

MaskLoop::MaskLoop(const TextString& upperName, MaskLoopInstance* parent)
    : name(upperName), parent(parent) {}

MaskLoop::~MaskLoop() = default;

MaskLoopInstance* MaskLoop::NewInstance() {
    return instances.AppendItem(std::make_unique<MaskLoopInstance>(*this));
}

MaskLoopInstance* MaskLoop::GetFirstInstance() const {
    return static_cast<MaskLoopInstance*>(instances.GetFirst());
}

MaskLoopInstance* MaskLoop::GetNextInstance(const MaskLoopInstance* instance) {
    return instance == nullptr ? nullptr : static_cast<MaskLoopInstance*>(instance->GetNext());
}
