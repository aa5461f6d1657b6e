#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/snmp/SnmpBinding.h"

namespace platform {

// An SNMPv1 manager session to one agent over UDP. Each request sends one variable and waits
// for the answer, repeating it `retries` times after each time-out.
class SnmpManagerSession {
public:
    enum class RequestType { Get, GetNext };
    // How a request ended: with an answer (which may carry an error status), or without one.
    enum class Outcome { Answered, Timeout, SocketError, Failed };

    struct Response {
        int32_t errorStatus = 0;
        int32_t errorIndex = 0;
        SnmpBinding binding;
    };

    // The session to the agent ("host" or "host:port"; port 161 by default) with the community;
    // null with the reason in errorText when it cannot be opened (the library does not load, or
    // the address is empty or does not resolve).
    static std::unique_ptr<SnmpManagerSession> Open(const char* address, const char* community,
                                                    int32_t timeoutMs, int32_t retries,
                                                    std::string& errorText);
    ~SnmpManagerSession();
    SnmpManagerSession(const SnmpManagerSession&) = delete;
    SnmpManagerSession& operator=(const SnmpManagerSession&) = delete;

    // Without an answer the reason is in errorText.
    Outcome Send(RequestType type, const SnmpObjectId& name, Response& response,
                 std::string& errorText);

private:
    explicit SnmpManagerSession(void* session) : session(session) {}

    Outcome Failure(std::string& errorText) const;

    void* session;
};

}  // namespace platform
