#include "platform/tasking/EventObject.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace platform {

EventObject::EventObject(bool manualReset, bool initiallySet)
    : manualReset(manualReset), signalled(initiallySet) {}

EventObject::~EventObject() {
    // A waiter that Set released may destroy the event while Set still notifies. The waiter
    // saw the event signalled under the lock, after Set counted itself, so it finds the count
    // raised here until that Set's notification has ended.
    while (settersNotifying.load(std::memory_order_acquire) != 0) {
        std::this_thread::yield();
    }
    if (descriptor >= 0) {
        close(descriptor);
    }
}

// Notified after the lock is released, so that a released waiter does not wake only to wait
// for the lock again; the destructor waits for the notification to end.
void EventObject::Set() {
    settersNotifying.fetch_add(1, std::memory_order_relaxed);
    {
        std::lock_guard lock(mutex);
        if (!signalled) {
            signalled = true;
            if (descriptor >= 0) {
                eventfd_write(descriptor, 1);
            }
        }
    }
    if (manualReset) {
        changed.notify_all();
    } else {
        changed.notify_one();
    }
    settersNotifying.fetch_sub(1, std::memory_order_release);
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
