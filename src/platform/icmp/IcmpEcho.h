#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace platform {

class WaitObject;

// Status codes of an echo attempt, as the ICMP echo service of the Windows platform numbers
// them; callers turn them into texts.
enum IcmpStatus : int32_t {
    kIcmpSuccess = 0,
    kIcmpDestinationNetUnreachable = 11002,
    kIcmpDestinationHostUnreachable = 11003,
    kIcmpDestinationProtocolUnreachable = 11004,
    kIcmpDestinationPortUnreachable = 11005,
    kIcmpPacketTooBig = 11009,
    kIcmpRequestTimedOut = 11010,
    kIcmpBadRoute = 11012,
    kIcmpTtlExpiredTransit = 11013,
    kIcmpTtlExpiredReassembly = 11014,
    kIcmpParameterProblem = 11015,
    kIcmpSourceQuench = 11016,
    kIcmpGeneralFailure = 11050,
};

struct IcmpEchoResult {
    // kIcmpSuccess, another IcmpStatus, or -1 when the request could not be sent.
    int32_t status = kIcmpGeneralFailure;
    // The system's error number when status is -1.
    int systemError = 0;
    int32_t roundTripMs = 0;
};

// Sends one ICMP echo request with the data and waits up to timeoutMs for its reply or an ICMP
// error about it; a signalled stop (null: none) ends the wait at once, as status -1 with EINTR.
// Uses an unprivileged ICMP datagram socket where the system allows it, else a raw socket.
IcmpEchoResult SendIcmpEcho(const in_addr& destination, const std::string& data, uint32_t timeoutMs,
                            int timeToLive, WaitObject* stop);

}  // namespace platform
