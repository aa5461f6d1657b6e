/*
 * Shares one event object between wrappers through a shared pointer, and signals it when an
 * unattached wrapper is destroyed or gives it up by assignment.
 */
#include "foundation/MultiTaskingEventHandle.h"

MultiTaskingEventHandle::MultiTaskingEventHandle(bool manualReset, bool initiallySet)
    : handle(std::make_shared<platform::EventObject>(manualReset, initiallySet)) {}

MultiTaskingEventHandle::MultiTaskingEventHandle(const MultiTaskingEventHandle& other)
    : handle(other.handle), attached(true) {}

MultiTaskingEventHandle& MultiTaskingEventHandle::operator=(const MultiTaskingEventHandle& other) {
    if (this != &other) {
        if (!attached) {
            // After the assignment this wrapper can no longer reach its old object, so threads
            // waiting on that object are released first.
            handle->Set();
        }
        handle = other.handle;
        attached = true;
    }
    return *this;
}

MultiTaskingEventHandle::~MultiTaskingEventHandle() {
    if (!attached) {
        handle->Set();
    }
}

bool MultiTaskingEventHandle::Wait(std::uint32_t milliseconds) const {
    std::shared_ptr<platform::EventObject> held = handle;
    return held->Wait(milliseconds);
}
