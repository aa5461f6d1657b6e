#pragma once

#include <poll.h>

#include "platform/tasking/WaitObject.h"

namespace platform {

// A descriptor the caller owns (a socket, a pipe), waited for until it is ready for the given
// poll events; with the default, until it is readable. Errors and hang-ups end the wait too.
class DescriptorWait final : public WaitObject {
public:
    explicit DescriptorWait(int descriptor, short pollEvents = POLLIN);

    int Descriptor() override;
    short PollEvents() const override;
    bool Claim() override;

private:
    int descriptor;
    short pollEvents;
};

// Waits until the descriptor is ready for the poll events (or has an error or hang-up), or the
// stop (null: none) is signalled. False when the stop came first or the wait failed, with errno
// EINTR for the stop.
bool WaitForDescriptor(int descriptor, short pollEvents, WaitObject* stop);

}  // namespace platform
