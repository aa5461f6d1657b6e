/*
 * Listens on a UDP port for SNMP traps and queues them until the caller asks for one. Receive
 * drives everything: it calls ReadWaiting, which lets the library read a datagram, and the library
 * in turn calls Callback, which passes traps to Keep. Keep brings both trap versions into one
 * form, with a version 1 trap given the two leading variables of version 2. Nothing is read
 * between calls to Receive, so datagrams wait in the socket until then.
 */
#include "platform/snmp/SnmpTrapReceiver.h"

#include <poll.h>

#include <cstdlib>

#include "platform/snmp/SnmpVariables.h"

namespace platform {

namespace {

// sysUpTime.0 and snmpTrapOID.0, which lead the variables of a version 2 trap.
const SnmpObjectId kSysUpTime{1, 3, 6, 1, 2, 1, 1, 3, 0};
const SnmpObjectId kSnmpTrapOid{1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};
// The generic traps of version 1 become snmpTraps.(generic + 1).
const SnmpObjectId kSnmpTraps{1, 3, 6, 1, 6, 3, 1, 1, 5};
// The generic trap number which says that the enterprise and the specific number identify the
// trap.
constexpr long kEnterpriseSpecific = 6;

// The address in the transport's text of a sender, "UDP: [a.b.c.d]:port->[...]:port".
std::string SenderAddress(netsnmp_transport* transport, const netsnmp_pdu& pdu) {
    if (transport == nullptr || transport->f_fmtaddr == nullptr) {
        return std::string();
    }
    char* text = transport->f_fmtaddr(transport, pdu.transport_data,
                                      static_cast<int>(pdu.transport_data_length));
    std::string formatted = text != nullptr ? text : "";
    std::free(text);
    const size_t open = formatted.find('[');
    // In "UDP: [a.b.c.d]:port" the brackets stand at 5 and 13, so the 7 characters from 6 on are
    // returned. Text without such a pair is returned whole.
    const size_t close = formatted.find(']', open);
    if (open == std::string::npos || close == std::string::npos) {
        return formatted;
    }
    return formatted.substr(open + 1, close - open - 1);
}

// The leading variables that a version 1 trap lacks.
void AddVersion1Header(const netsnmp_pdu& pdu, std::vector<SnmpBinding>& bindings) {
    SnmpBinding upTime;
    upTime.name = kSysUpTime;
    upTime.syntax = kSnmpTimeTicks;
    upTime.integer = static_cast<int64_t>(pdu.time);
    bindings.push_back(upTime);
    SnmpBinding trapOid;
    trapOid.name = kSnmpTrapOid;
    trapOid.syntax = kSnmpObjectIdentifier;
    // An enterprise trap is named by the enterprise, a zero and the specific number: enterprise
    // 1.3.6.1.4.1.x with specific 7 becomes 1.3.6.1.4.1.x.0.7.
    if (pdu.trap_type == kEnterpriseSpecific) {
        for (size_t i = 0; pdu.enterprise != nullptr && i < pdu.enterprise_length; ++i) {
            trapOid.objectId.push_back(static_cast<uint32_t>(pdu.enterprise[i]));
        }
        trapOid.objectId.push_back(0);
        trapOid.objectId.push_back(static_cast<uint32_t>(pdu.specific_type));
    } else {
        // Generic traps count from 0 and their version 2 names from 1, so generic 3 becomes
        // 1.3.6.1.6.3.1.1.5.4.
        trapOid.objectId = kSnmpTraps;
        trapOid.objectId.push_back(static_cast<uint32_t>(pdu.trap_type + 1));
    }
    bindings.push_back(trapOid);
}

}  // namespace

std::unique_ptr<SnmpTrapReceiver> SnmpTrapReceiver::Open(uint16_t port, std::string& errorText) {
    if (!StartNetSnmp()) {
        errorText = "The SNMP library cannot be loaded";
        return nullptr;
    }
    const NetSnmpLibrary& snmp = NetSnmp();
    const std::string address = "udp:" + std::to_string(port);
    netsnmp_transport* transport = snmp.netsnmp_transport_open_server("snmptrap", address.c_str());
    if (transport == nullptr) {
        errorText = "The trap port is not available";
        return nullptr;
    }
    // Made before the session because the session keeps its address as the callback's argument;
    // the object stays at that address when the pointer is returned.
    std::unique_ptr<SnmpTrapReceiver> receiver(new SnmpTrapReceiver());
    netsnmp_session settings;
    snmp.snmp_sess_init(&settings);
    settings.peername = nullptr;
    // Ties the session to no single version, so that traps of version 1 and version 2 both arrive.
    settings.version = SNMP_DEFAULT_VERSION;
    settings.callback = &SnmpTrapReceiver::Callback;
    settings.callback_magic = receiver.get();
    settings.isAuthoritative = SNMP_SESS_UNKNOWNAUTH;
    // The session takes the transport, and closes it also when it cannot be made.
    receiver->session = snmp.snmp_sess_add(&settings, transport, nullptr, nullptr);
    if (receiver->session == nullptr) {
        errorText = "The trap port is not available";
        return nullptr;
    }
    // Set in time for Keep, which runs only once Receive reads from the session.
    receiver->transport = transport;
    receiver->descriptor = transport->sock;
    return receiver;
}

SnmpTrapReceiver::~SnmpTrapReceiver() {
    NetSnmp().snmp_sess_close(session);
}

// Called by the library from within ReadSnmpSession. Anything but the two kinds of trap is
// ignored, an inform request included.
int SnmpTrapReceiver::Callback(int operation, netsnmp_session*, int, netsnmp_pdu* pdu,
                               void* receiver) {
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu != nullptr &&
        (pdu->command == SNMP_MSG_TRAP || pdu->command == SNMP_MSG_TRAP2)) {
        static_cast<SnmpTrapReceiver*>(receiver)->Keep(*pdu);
    }
    return 1;
}

void SnmpTrapReceiver::Keep(const netsnmp_pdu& pdu) {
    // With a full queue the new trap is dropped and the older ones stay.
    if (pending.size() >= kMaximumPending) {
        return;
    }
    SnmpTrapMessage message;
    message.source = SenderAddress(transport, pdu);
    if (pdu.community != nullptr) {
        // The community comes with a length and is not taken to end in a zero byte.
        message.community.assign(reinterpret_cast<const char*>(pdu.community), pdu.community_len);
    }
    if (pdu.command == SNMP_MSG_TRAP) {
        AddVersion1Header(pdu, message.bindings);
    }
    // The trap's own variables follow in their order, behind the header that a version 1 trap was
    // given above.
    for (const netsnmp_variable_list* variable = pdu.variables; variable != nullptr;
         variable = variable->next_variable) {
        message.bindings.push_back(BindingOf(*variable));
    }
    pending.push_back(std::move(message));
}

// Reads at most one datagram and does not wait for one: the time-out of 0 makes poll return at
// once. True means that something was read, not that a trap was queued.
bool SnmpTrapReceiver::ReadWaiting() {
    pollfd readable{descriptor, POLLIN, 0};
    if (::poll(&readable, 1, 0) != 1 || (readable.revents & POLLIN) == 0) {
        return false;
    }
    // A datagram that is no trap, or not SNMP at all, is read and dropped all the same.
    ReadSnmpSession(session, descriptor);
    return true;
}

bool SnmpTrapReceiver::Receive(SnmpTrapMessage& message) {
    // Reads only while the queue is empty and stops at the first trap. The limit on reads keeps a
    // stream of datagrams that are no traps from holding the caller here; the rest wait for the
    // next call.
    for (int reads = 0; pending.empty() && reads < kMaximumReads; ++reads) {
        if (!ReadWaiting()) {
            break;
        }
    }
    // Without a trap the caller's message is left as it was.
    if (pending.empty()) {
        return false;
    }
    message = std::move(pending.front());
    pending.pop_front();
    return true;
}

}  // namespace platform
