#include "platform/tasking/EventObject.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

namespace platform {

EventObject::EventObject(bool manualReset, bool initiallySet)
    : manualReset(manualReset), signalled(initiallySet) {}

EventObject::~EventObject() {
    if (descriptor >= 0) {
        close(descriptor);
    }
}

void EventObject::Set() {
    std::lock_guard lock(mutex);
    if (!signalled) {
        signalled = true;
        if (descriptor >= 0) {
            eventfd_write(descriptor, 1);
        }
    }
    // Notified under the lock: a released waiter may destroy the object as soon as it runs.
    if (manualReset) {
        changed.notify_all();
    } else {
        changed.notify_one();
    }
}

void EventObject::Reset() {
    std::lock_guard lock(mutex);
    ClearLocked();
}

bool EventObject::Wait(std::uint32_t timeoutMs) {
    std::unique_lock lock(mutex);
    auto isSignalled = [this] { return signalled; };
    if (timeoutMs == INFINITE) {
        changed.wait(lock, isSignalled);
    } else if (timeoutMs == 0) {
        // Only a test of the state: a timed wait would cost a system call even for no time.
        if (!signalled) {
            return false;
        }
    } else if (!changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSignalled)) {
        return false;
    }
    if (!manualReset) {
        ClearLocked();
    }
    return true;
}

int EventObject::Descriptor() {
    std::lock_guard lock(mutex);
    if (descriptor < 0) {
        descriptor = eventfd(signalled ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    return descriptor;
}

bool EventObject::Claim() {
    std::lock_guard lock(mutex);
    if (!signalled) {
        return false;
    }
    if (!manualReset) {
        ClearLocked();
    }
    return true;
}

void EventObject::ClearLocked() {
    if (signalled) {
        signalled = false;
        if (descriptor >= 0) {
            eventfd_t count;
            eventfd_read(descriptor, &count);
        }
    }
}

}  // namespace platform
