#pragma once

#include <cstdint>
#include <string>

// What the gateway's command line sets for its connections and calls.
struct SapGatewaySettings {
    static constexpr const char* kDefaultDestination = "FRELK";
    static constexpr int32_t kDefaultTimeoutSeconds = 60;
    static constexpr int64_t kMillisecondsPerMinute = 60000;

    // From the option values as given (empty when an option is absent): the destination (-n),
    // the interval in minutes (-j), the call time-out in seconds (-l), the broker's host (-i)
    // and port (-t; without it each call names its port). An interval or time-out that is not one
    // whole number, and a port given that is not one from 1 to 65535, are refused.
    static SapGatewaySettings Read(const char* destination, const char* interval,
                                   const char* timeout, const char* host, const char* port);

    std::string destination = kDefaultDestination;
    // The pause between connections; 0: serve one connection only.
    int64_t pauseMs = 0;
    int32_t timeoutSeconds = kDefaultTimeoutSeconds;
    // Empty: each call names its broker.
    std::string host;
    std::string port;
    // Why an option was refused; empty when none was.
    std::string refusal;
};
