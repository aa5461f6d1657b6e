#pragma once

#include <cstdint>

#include "platform/tasking/WaitObject.h"

namespace platform {

// A timer to wait for together with events and sockets. It is signalled when it falls due and
// cleared by the wait it ends; a periodic timer falls due again every period.
class WaitableTimer final : public WaitObject {
public:
    // Throws std::system_error when the system has no timer left.
    WaitableTimer();
    ~WaitableTimer() override;
    WaitableTimer(const WaitableTimer&) = delete;
    WaitableTimer& operator=(const WaitableTimer&) = delete;

    // Falls due after dueMs, then every periodMs (0: once). Replaces an earlier setting.
    void Set(std::uint32_t dueMs, std::uint32_t periodMs);
    void Cancel();

    int Descriptor() override;
    bool Claim() override;

private:
    int descriptor;
};

}  // namespace platform
