#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/tasking/WaitObject.h"

namespace platform {

// An event object: a manual-reset event stays signalled until it is reset, an auto-reset event
// is cleared by the one wait it releases. Waits run on a condition variable; the eventfd that
// mirrors the state for waits on several objects is made only when it is first asked for.
class EventObject final : public WaitObject {
public:
    EventObject(bool manualReset, bool initiallySet);
    ~EventObject() override;
    EventObject(const EventObject&) = delete;
    EventObject& operator=(const EventObject&) = delete;

    void Set();
    void Reset();
    // True when the event was signalled within timeoutMs (INFINITE: no limit).
    bool Wait(std::uint32_t timeoutMs);

    int Descriptor() override;
    bool Claim() override;

private:
    void ClearLocked();

    std::mutex mutex;
    std::condition_variable changed;
    const bool manualReset;
    bool signalled;
    int descriptor = -1;
    std::atomic<int> settersNotifying{0};
};

}  // namespace platform
