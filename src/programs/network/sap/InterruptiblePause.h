/*
 * Sleeps on a condition variable until the time runs out or Stop sets the flag, which stays set.
 */
#pragma once

#include <condition_variable>
#include <mutex>

#include "programs/network/sap/GatewayPause.h"

// The pause on the steady clock.
class InterruptiblePause final : public GatewayPause {
public:
    bool Wait(std::chrono::milliseconds duration) override;
    void Stop() override;

private:
    std::mutex mutex;
    std::condition_variable stopChanged;
    bool stopped = false;
};
