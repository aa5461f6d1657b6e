#include "platform/snmp/SnmpManagerSession.h"

#include <cstdlib>
#include <vector>

#include "platform/snmp/NetSnmpLibrary.h"
#include "platform/snmp/SnmpVariables.h"

namespace platform {

namespace {

constexpr long kMicrosecondsPerMillisecond = 1000;

}  // namespace

std::unique_ptr<SnmpManagerSession> SnmpManagerSession::Open(const char* address,
                                                             const char* community,
                                                             int32_t timeoutMs, int32_t retries,
                                                             std::string& errorText) {
    if (!StartNetSnmp()) {
        errorText = "The SNMP library cannot be loaded";
        return nullptr;
    }
    // The library would take an empty address for the local host.
    if (*address == 0) {
        errorText = "Unknown host";
        return nullptr;
    }
    const NetSnmpLibrary& snmp = NetSnmp();
    netsnmp_session settings;
    snmp.snmp_sess_init(&settings);
    settings.version = SNMP_VERSION_1;
    std::string peer(address);
    settings.peername = peer.data();
    std::string communityText(community);
    settings.community = reinterpret_cast<u_char*>(communityText.data());
    settings.community_len = communityText.size();
    settings.timeout = static_cast<long>(timeoutMs) * kMicrosecondsPerMillisecond;
    settings.retries = retries;
    void* session = snmp.snmp_sess_open(&settings);
    if (session == nullptr) {
        errorText = snmp.snmp_api_errstring(settings.s_snmp_errno);
        return nullptr;
    }
    return std::unique_ptr<SnmpManagerSession>(new SnmpManagerSession(session));
}

SnmpManagerSession::~SnmpManagerSession() {
    NetSnmp().snmp_sess_close(session);
}

SnmpManagerSession::Outcome SnmpManagerSession::Send(RequestType type, const SnmpObjectId& name,
                                                     Response& response, std::string& errorText) {
    const NetSnmpLibrary& snmp = NetSnmp();
    netsnmp_pdu* request =
        snmp.snmp_pdu_create(type == RequestType::Get ? SNMP_MSG_GET : SNMP_MSG_GETNEXT);
    if (request == nullptr) {
        errorText = "Out of memory";
        return Outcome::Failed;
    }
    const std::vector<oid> arcs = LibraryObjectId(name);
    snmp.snmp_add_null_var(request, arcs.data(), arcs.size());
    netsnmp_pdu* answer = nullptr;
    // The request is freed by the call, whatever its outcome.
    if (snmp.snmp_sess_synch_response(session, request, &answer) != STAT_SUCCESS ||
        answer == nullptr) {
        if (answer != nullptr) {
            snmp.snmp_free_pdu(answer);
        }
        return Failure(errorText);
    }
    response.errorStatus = static_cast<int32_t>(answer->errstat);
    response.errorIndex = static_cast<int32_t>(answer->errindex);
    response.binding = answer->variables != nullptr ? BindingOf(*answer->variables) : SnmpBinding{};
    snmp.snmp_free_pdu(answer);
    return Outcome::Answered;
}

SnmpManagerSession::Outcome SnmpManagerSession::Failure(std::string& errorText) const {
    int systemError = 0;
    int snmpError = 0;
    char* text = nullptr;
    NetSnmp().snmp_sess_error(session, &systemError, &snmpError, &text);
    errorText = text != nullptr ? text : "";
    std::free(text);
    switch (snmpError) {
        case SNMPERR_TIMEOUT:
            return Outcome::Timeout;
        case SNMPERR_BAD_SENDTO:
        case SNMPERR_BAD_RECVFROM:
            return Outcome::SocketError;
        default:
            return Outcome::Failed;
    }
}

}  // namespace platform
