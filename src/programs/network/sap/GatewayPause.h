#pragma once

#include <chrono>

// The wait of the gateway between two connections, which a stop request ends.
class GatewayPause {
public:
    virtual ~GatewayPause() = default;
    // False when the gateway is stopped (at once when it already was).
    virtual bool Wait(std::chrono::milliseconds duration) = 0;
    // Any thread: ends the wait under way and every later one.
    virtual void Stop() = 0;
};
