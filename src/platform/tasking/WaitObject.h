#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// Wait for ever.
inline constexpr std::uint32_t INFINITE = 0xFFFFFFFF;
inline constexpr std::size_t kMaximumWaitObjects = 64;
// Results of WaitForMultiple besides the index of the object that ended the wait.
inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;

// Something a thread can wait for together with other objects: it offers a descriptor to poll
// and decides, once the descriptor is ready, whether the wait really ends on it.
class WaitObject {
public:
    virtual ~WaitObject() = default;

    // The descriptor to poll, or -1 when there is none.
    virtual int Descriptor() = 0;
    virtual short PollEvents() const;
    // Called when the descriptor polled ready. True when the wait ends on this object; an object
    // that resets on a successful wait is reset here. False when another waiter was first.
    virtual bool Claim() = 0;
};

// Waits until one of the objects is signalled and returns its index (the lowest when several
// are), kWaitTimeout when timeoutMs (or INFINITE) passed first, kWaitFailed when an object has
// no descriptor, the list is empty or longer than kMaximumWaitObjects, or polling fails.
int WaitForMultiple(std::span<WaitObject* const> objects, std::uint32_t timeoutMs);

// Waits timeoutMs, or less when the stop object (if any) is signalled first; false then.
bool PauseUnlessStopped(std::uint32_t timeoutMs, WaitObject* stop);

}  // namespace platform
