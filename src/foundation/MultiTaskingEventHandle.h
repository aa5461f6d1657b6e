#pragma once

#include <cstdint>
#include <memory>

#include "platform/tasking/EventObject.h"

// What the lock and the two events have in common: an event object and whether this wrapper
// merely uses the object of another wrapper. A wrapper made by copying or assigning another is
// attached to that one's object; an attached wrapper never signals it on its own destruction.
//
// Waits keep the object alive while they run, so destroying the owner releases its waiters
// (each destructor signals) without pulling the object from under them.
class MultiTaskingEventHandle {
public:
    virtual ~MultiTaskingEventHandle();

protected:
    MultiTaskingEventHandle(bool manualReset, bool initiallySet);
    MultiTaskingEventHandle(const MultiTaskingEventHandle& other);
    MultiTaskingEventHandle& operator=(const MultiTaskingEventHandle& other);

    bool Wait(std::uint32_t milliseconds) const;
    void Signal() const { handle->Set(); }
    void Clear() const { handle->Reset(); }
    platform::EventObject* Object() const { return handle.get(); }

private:
    std::shared_ptr<platform::EventObject> handle;
    bool attached = false;
};
