/*
 * Lets a plain descriptor take part in waits on several objects, and builds on that a wait without
 * time limit that a stop can end.
 */
#include "platform/tasking/DescriptorWait.h"

#include <array>
#include <cerrno>
#include <span>

namespace platform {

bool WaitForDescriptor(int descriptor, short pollEvents, WaitObject* stop) {
    DescriptorWait ready(descriptor, pollEvents);
    const std::array<WaitObject*, 2> objects{stop, &ready};
    const std::span<WaitObject* const> waited =
        stop != nullptr ? std::span(objects) : std::span(objects).last(1);
    const int index = WaitForMultiple(waited, INFINITE);
    // The descriptor comes last: index 1 with a stop, 0 without.
    if (index == static_cast<int>(waited.size()) - 1) {
        return true;
    }
    if (index != kWaitFailed) {
        errno = EINTR;
    }
    return false;
}

DescriptorWait::DescriptorWait(int descriptor, short pollEvents)
    : descriptor(descriptor), pollEvents(pollEvents) {}

int DescriptorWait::Descriptor() {
    return descriptor;
}

short DescriptorWait::PollEvents() const {
    return pollEvents;
}

bool DescriptorWait::Claim() {
    // Waiting does not use up readiness, so there is nothing to take.
    return true;
}

}  // namespace platform
