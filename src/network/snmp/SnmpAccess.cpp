/*
 * Opens SNMP manager sessions and the trap session, and turns received traps into records with
 * text identifiers and converted values. The constructor starts the library, so a failure there
 * leaves no object to use. For traps, OpenTrapSession comes first; its event is tied to the
 * receiver's descriptor, and ReceiveTrap then takes one trap per call. Failures to open are thrown
 * with the reason from the platform layer.
 */
#include "network/snmp/SnmpAccess.h"

#include <cstdlib>
#include <string>

#include "foundation/DecimalNumber.h"
#include "network/snmp/SnmpAccessException.h"
#include "network/snmp/SnmpValue.h"
#include "platform/snmp/NetSnmpLibrary.h"

namespace {

constexpr int32_t kLargestPort = 65535;

}  // namespace

SnmpAccess::SnmpAccess() {
    if (!platform::StartNetSnmp()) {
        throw SnmpAccessException(TextString("Cannot perform startup of SNMP interface"));
    }
}

SnmpSession& SnmpAccess::OpenSession(const TextString& address, const TextString& community,
                                     int32_t timeoutMs, int32_t retries,
                                     platform::WaitObject* stop) {
    std::string reason;
    std::unique_ptr<platform::SnmpManagerSession> session = platform::SnmpManagerSession::Open(
        address.GetText(), community.GetText(), timeoutMs, retries, stop, reason);
    if (session == nullptr) {
        TextString text("Cannot open SNMP session to agent: ");
        text.Append(reason.c_str());
        throw SnmpAccessException(std::move(text));
    }
    sessions.push_back(std::make_unique<SnmpSession>(std::move(session)));
    // The list holds pointers, so this reference stays good when further sessions are added; it
    // ends with this object.
    return *sessions.back();
}

uint16_t SnmpAccess::TrapPort() {
    const char* chosen = std::getenv("FRELK_SNMP_TRAP_PORT");
    const int32_t port = chosen != nullptr ? DecimalNumber(chosen) : 0;
    // Only 1 to 65535 is accepted: 0 or 70000 gives the default 162, the same as an unset
    // variable.
    return port > 0 && port <= kLargestPort ? static_cast<uint16_t>(port) : kTrapPort;
}

void SnmpAccess::OpenTrapSession() {
    std::string reason;
    trapReceiver = platform::SnmpTrapReceiver::Open(TrapPort(), reason);
    if (trapReceiver == nullptr) {
        TextString text("SNMP Session error: ");
        text.Append(reason.c_str());
        throw SnmpAccessException(std::move(text));
    }
    trapEvent = std::make_unique<platform::DescriptorWait>(trapReceiver->Descriptor());
}

std::optional<SnmpTrapRecord> SnmpAccess::ReceiveTrap() {
    platform::SnmpTrapMessage message;
    // Without a trap session this ends before the receiver is touched, so asking after
    // CloseTrapSession is allowed.
    if (trapReceiver == nullptr || !trapReceiver->Receive(message)) {
        return std::nullopt;
    }
    SnmpTrapRecord record;
    record.source = message.source.c_str();
    // The community is copied by its length, so a zero byte inside does not cut it short.
    record.context.AssignBytes(message.community.data(),
                               static_cast<int>(message.community.size()));
    for (const platform::SnmpBinding& binding : message.bindings) {
        SnmpTrapVariable& variable = record.variables.emplace_back();
        variable.objectId = SnmpObjectIdText(binding.name);
        ConvertSnmpValue(binding, variable.value, variable.kind);
    }
    return record;
}

void SnmpAccess::CloseTrapSession() {
    // The event waits on the receiver's descriptor, so it goes before the receiver does.
    trapEvent.reset();
    trapReceiver.reset();
}
