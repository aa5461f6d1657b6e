/*
 * Normalises stack names and undoes the newest frame.
 */
#include "engine/ValueStack.h"

ValueStack::ValueStack(const TextString& stackName) : name(stackName) {
    NormaliseName(name);
}

void ValueStack::NormaliseName(TextString& name) {
    name.Trim();
    name.MakeUpper();
}

bool ValueStack::PullFrame() {
    if (frameStarts.empty()) {
        return false;
    }
    const std::size_t start = frameStarts.back();
    frameStarts.pop_back();
    // With frame starts 0 and 3 and savedCount 5, entries 3 and 4 are restored and savedCount
    // drops to 3.
    for (std::size_t index = start; index < savedCount; ++index) {
        saved[index].Restore();
    }
    savedCount = start;
    return true;
}
