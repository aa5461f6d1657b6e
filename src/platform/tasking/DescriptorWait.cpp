#include "platform/tasking/DescriptorWait.h"

namespace platform {

DescriptorWait::DescriptorWait(int descriptor, short poll_events)
    : descriptor_(descriptor), poll_events_(poll_events) {}

int DescriptorWait::Descriptor() {
    return descriptor_;
}

short DescriptorWait::PollEvents() const {
    return poll_events_;
}

bool DescriptorWait::Claim() {
    return true;
}

}  // namespace platform
