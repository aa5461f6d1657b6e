#include "platform/tasking/DescriptorWait.h"

namespace platform {

DescriptorWait::DescriptorWait(int descriptor, short poll_events)
    : descriptor(descriptor), pollEvents(poll_events) {}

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
