#include "platform/tasking/DescriptorWait.h"

namespace platform {

DescriptorWait::DescriptorWait(int descriptor, short pollEvents)
    : descriptor(descriptor), pollEvents(pollEvents) {}

int DescriptorWait::Descriptor() {
    return descriptor;
}

short DescriptorWait::PollEvents() const {
    return pollEvents;
}

bool DescriptorWait::Claim() {
    return true;
}

}  // namespace platform
