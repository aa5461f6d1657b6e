#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/TextString.h"
#include "network/snmp/SnmpSession.h"
#include "network/snmp/SnmpTrapRecord.h"
#include "platform/snmp/SnmpTrapReceiver.h"
#include "platform/tasking/DescriptorWait.h"

// The SNMP interface for one statement or for the trap task: the manager sessions it opened
// and the one trap session. Used by one thread at a time.
class SnmpAccess {
public:
    // The port traps arrive at unless FRELK_SNMP_TRAP_PORT names another.
    static constexpr uint16_t kTrapPort = 162;

    // Throws "Cannot perform startup of SNMP interface" when the SNMP library cannot be used.
    SnmpAccess();

    // Throws "Cannot open SNMP session to agent: " and the reason. A signalled stop (null: none)
    // ends the session's waits for the agent.
    SnmpSession& OpenSession(const TextString& address, const TextString& community,
                             int32_t timeoutMs, int32_t retries,
                             platform::WaitObject* stop = nullptr);

    // Throws "SNMP Session error: " and the reason when the trap port cannot be opened.
    void OpenTrapSession();
    // The next waiting trap; none when none waits or no trap session is open.
    std::optional<SnmpTrapRecord> ReceiveTrap();
    void CloseTrapSession();
    // Signalled while traps wait; null without a trap session.
    platform::WaitObject* GetTrapEvent() { return trapEvent.get(); }

    static uint16_t TrapPort();

private:
    std::vector<std::unique_ptr<SnmpSession>> sessions;
    std::unique_ptr<platform::SnmpTrapReceiver> trapReceiver;
    std::unique_ptr<platform::DescriptorWait> trapEvent;
};
