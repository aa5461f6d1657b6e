#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/snmp/NetSnmpLibrary.h"
#include "platform/snmp/SnmpBinding.h"

namespace platform {

// One received trap: the sender's address, the community and the variables. An SNMPv1 trap is
// given in the form of a version 2 one: sysUpTime.0 and snmpTrapOID.0 come first.
struct SnmpTrapMessage {
    std::string source;
    std::string community;
    std::vector<SnmpBinding> bindings;
};

// Receives SNMP traps (versions 1 and 2c) on a UDP port of every interface.
class SnmpTrapReceiver {
public:
    // Traps read from the socket and not yet taken; more are dropped.
    static constexpr size_t kMaximumPending = 1024;
    // Datagrams one Receive reads at most while none of them is a trap.
    static constexpr int kMaximumReads = 64;

    // Null with the reason in errorText when the library does not load or the port cannot be
    // bound.
    static std::unique_ptr<SnmpTrapReceiver> Open(uint16_t port, std::string& errorText);
    ~SnmpTrapReceiver();
    SnmpTrapReceiver(const SnmpTrapReceiver&) = delete;
    SnmpTrapReceiver& operator=(const SnmpTrapReceiver&) = delete;

    // Readable when a datagram waits.
    int Descriptor() const { return descriptor; }
    // Takes the next trap, reading the datagrams that wait without blocking; false when there
    // is none.
    bool Receive(SnmpTrapMessage& message);

private:
    SnmpTrapReceiver() = default;

    static int Callback(int operation, netsnmp_session* session, int requestId, netsnmp_pdu* pdu,
                        void* receiver);
    void Keep(const netsnmp_pdu& pdu);
    // Reads one waiting datagram; false when none waits.
    bool ReadWaiting();

    void* session = nullptr;
    netsnmp_transport* transport = nullptr;
    int descriptor = -1;
    std::deque<SnmpTrapMessage> pending;
};

}  // namespace platform
