#include "platform/tasking/EventObject.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

namespace platform {

EventObject::EventObject(bool manual_reset, bool initially_set)
    : manual_reset_(manual_reset), signalled_(initially_set) {}

EventObject::~EventObject() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

void EventObject::Set() {
    std::lock_guard lock(mutex_);
    if (!signalled_) {
        signalled_ = true;
        if (descriptor_ >= 0) {
            eventfd_write(descriptor_, 1);
        }
    }
    // Notified under the lock: a released waiter may destroy the object as soon as it runs.
    if (manual_reset_) {
        changed_.notify_all();
    } else {
        changed_.notify_one();
    }
}

void EventObject::Reset() {
    std::lock_guard lock(mutex_);
    ClearLocked();
}

bool EventObject::Wait(std::uint32_t timeout_ms) {
    std::unique_lock lock(mutex_);
    auto signalled = [this] { return signalled_; };
    if (timeout_ms == INFINITE) {
        changed_.wait(lock, signalled);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), signalled)) {
        return false;
    }
    if (!manual_reset_) {
        ClearLocked();
    }
    return true;
}

int EventObject::Descriptor() {
    std::lock_guard lock(mutex_);
    if (descriptor_ < 0) {
        descriptor_ = eventfd(signalled_ ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    return descriptor_;
}

bool EventObject::Claim() {
    std::lock_guard lock(mutex_);
    if (!signalled_) {
        return false;
    }
    if (!manual_reset_) {
        ClearLocked();
    }
    return true;
}

void EventObject::ClearLocked() {
    if (signalled_) {
        signalled_ = false;
        if (descriptor_ >= 0) {
            eventfd_t count;
            eventfd_read(descriptor_, &count);
        }
    }
}

}  // namespace platform
