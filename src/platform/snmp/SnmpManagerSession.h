#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/snmp/SnmpBinding.h"

struct snmp_pdu;
struct snmp_session;

namespace platform {

class WaitObject;

// An SNMPv1 manager session to one agent over UDP. Each request sends one variable and waits
// for the answer, repeating it `retries` times after each time-out. A signalled stop ends the
// wait at once.
class SnmpManagerSession {
public:
    enum class RequestType { Get, GetNext };
    // How a request ended: with an answer (which may carry an error status), or without one.
    enum class Outcome { Answered, Timeout, SocketError, Failed, Stopped };

    struct Response {
        int32_t errorStatus = 0;
        int32_t errorIndex = 0;
        SnmpBinding binding;
    };

    // The session to the agent ("host" or "host:port"; port 161 by default) with the community;
    // null with the reason in errorText when it cannot be opened (the library does not load, or
    // the address is empty or does not resolve). The stop (null: none) must outlive the session.
    static std::unique_ptr<SnmpManagerSession> Open(const char* address, const char* community,
                                                    int32_t timeoutMs, int32_t retries,
                                                    WaitObject* stop, std::string& errorText);
    ~SnmpManagerSession();
    SnmpManagerSession(const SnmpManagerSession&) = delete;
    SnmpManagerSession& operator=(const SnmpManagerSession&) = delete;

    // Without an answer the reason is in errorText.
    Outcome Send(RequestType type, const SnmpObjectId& name, Response& response,
                 std::string& errorText);

private:
    explicit SnmpManagerSession(void* session, WaitObject* stop) : session(session), stop(stop) {}

    // Takes the library's report on the request sent last; reports on earlier requests, which a
    // stop left without an answer, are dropped.
    static int OnReport(int operation, snmp_session* library, int requestId, snmp_pdu* pdu,
                        void* self);
    // Reads answers and lets the library repeat the request until it reports on it: Answered
    // then, whether the report holds an answer or says the request timed out; Stopped or Failed
    // when the wait ended first.
    Outcome AwaitReport();
    Outcome Failure(std::string& errorText) const;

    void* session;
    WaitObject* stop;
    // The request waited for, and the copy of its answer once one came.
    int requestId = 0;
    bool reported = false;
    snmp_pdu* answer = nullptr;
};

}  // namespace platform
