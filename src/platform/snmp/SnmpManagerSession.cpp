/*
 * Sends SNMP version 1 requests through a net-snmp session and turns the library's callbacks into
 * a blocking call. Send hands a request to the library and enters AwaitReport, which waits on the
 * socket and lets the library read or repeat. During those library calls OnReport runs and leaves
 * its result in the members requestId, reported and answer. Send then converts the answer, or has
 * Failure translate the session's error. Those members describe a single request, so a session
 * handles one Send at a time.
 */
#include "platform/snmp/SnmpManagerSession.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/snmp/NetSnmpLibrary.h"
#include "platform/snmp/SnmpVariables.h"
#include "platform/sockets/SocketError.h"
#include "platform/sockets/StreamSocket.h"

namespace platform {

namespace {

constexpr long kMicrosecondsPerMillisecond = 1000;

// How long the library lets the request wait before it repeats it or gives it up, rounded up so
// that its time-out handling never comes early; -1 for no limit.
int TimeToNextRepeat(void* session, int descriptor) {
    const NetSnmpLibrary& snmp = NetSnmp();
    netsnmp_large_fd_set descriptors;
    snmp.netsnmp_large_fd_set_init(&descriptors, descriptor + 1);
    int descriptorCount = 0;
    // Going in, 1 says that the time in left sets no limit; the library clears it when a pending
    // request has a deadline and then fills in left.
    int block = 1;
    timeval left{};
    // Only the time is wanted here, not the descriptors. The flag keeps the library's own alarms
    // from shortening it.
    snmp.snmp_sess_select_info2_flags(session, &descriptorCount, &descriptors, &left, &block,
                                      NETSNMP_SELECT_NOALARMS);
    snmp.netsnmp_large_fd_set_cleanup(&descriptors);
    if (block != 0) {
        return -1;
    }
    // With 1500 microseconds left this gives 2 ms; 1 ms would wake the caller before the request
    // is due. The cap keeps the count within an int.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
        std::chrono::seconds(left.tv_sec) + std::chrono::microseconds(left.tv_usec));
    return static_cast<int>(std::min<int64_t>(wait.count(), INT_MAX));
}

}  // namespace

std::unique_ptr<SnmpManagerSession> SnmpManagerSession::Open(const char* address,
                                                             const char* community,
                                                             int32_t timeoutMs, int32_t retries,
                                                             WaitObject* stop,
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
    // The settings take pointers to writable text, hence the local copies, which have to live
    // until snmp_sess_open has returned.
    std::string peer(address);
    settings.peername = peer.data();
    std::string communityText(community);
    settings.community = reinterpret_cast<u_char*>(communityText.data());
    settings.community_len = communityText.size();
    // The library counts in microseconds: 2000 ms becomes 2000000. The product is formed as a
    // long, so the int32_t is widened first.
    settings.timeout = static_cast<long>(timeoutMs) * kMicrosecondsPerMillisecond;
    settings.retries = retries;
    void* session = snmp.snmp_sess_open(&settings);
    if (session == nullptr) {
        errorText = snmp.snmp_api_errstring(settings.s_snmp_errno);
        return nullptr;
    }
    return std::unique_ptr<SnmpManagerSession>(new SnmpManagerSession(session, stop));
}

// The members still exist while this body runs, so OnReport can write to them.
SnmpManagerSession::~SnmpManagerSession() {
    // Closing reports on a request still open, to this object.
    NetSnmp().snmp_sess_close(session);
}

int SnmpManagerSession::OnReport(int operation, snmp_session* library, int requestId, snmp_pdu* pdu,
                                 void* self) {
    SnmpManagerSession& waiter = *static_cast<SnmpManagerSession*>(self);
    // Lets through only the first final report on the current request. A resend is merely news
    // that the library has repeated it, and the wait goes on.
    if (requestId != waiter.requestId || waiter.reported ||
        operation == NETSNMP_CALLBACK_OP_RESEND) {
        return 1;
    }
    // The session's error is what Failure reads when no answer came.
    switch (operation) {
        case NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE:
            // The library keeps ownership of the pdu it passes in, so Send gets a clone, which it
            // must free.
            waiter.answer = pdu != nullptr ? NetSnmp().snmp_clone_pdu(pdu) : nullptr;
            library->s_snmp_errno = SNMPERR_SUCCESS;
            break;
        case NETSNMP_CALLBACK_OP_TIMED_OUT:
            library->s_snmp_errno = SNMPERR_TIMEOUT;
            break;
        case NETSNMP_CALLBACK_OP_DISCONNECT:
            library->s_snmp_errno = SNMPERR_ABORT;
            break;
        default:
            break;
    }
    waiter.reported = true;
    return 1;
}

// The loop ends through OnReport, which sets reported from inside the read or time-out calls
// below. The wait is worked out anew on each pass, because a repeat moves the deadline.
SnmpManagerSession::Outcome SnmpManagerSession::AwaitReport() {
    const NetSnmpLibrary& snmp = NetSnmp();
    const int descriptor = snmp.snmp_sess_transport(session)->sock;
    while (!reported) {
        switch (WaitForSocket(descriptor, POLLIN, TimeToNextRepeat(session, descriptor), stop)) {
            case 0:
                // An unreadable datagram is dropped; the request waits on.
                ReadSnmpSession(session, descriptor);
                break;
            case WSAETIMEDOUT:
                // Repeats the request, or reports it as timed out once the retries are used up:
                // with 2 retries it goes out three times at most.
                snmp.snmp_sess_timeout(session);
                break;
            case WSAEINTR:
                return Outcome::Stopped;
            default:
                return Outcome::Failed;
        }
    }
    return Outcome::Answered;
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
    reported = false;
    // Once sent, the request belongs to the library until it reports on it.
    requestId = snmp.snmp_sess_async_send(session, request, &SnmpManagerSession::OnReport, this);
    // Zero means that the request was not sent; it still belongs to this method and has to be
    // freed here.
    if (requestId == 0) {
        snmp.snmp_free_pdu(request);
        return Failure(errorText);
    }
    const Outcome waited = AwaitReport();
    // The request stays open in the library. Should it be reported on during a later Send, its id
    // no longer matches and OnReport drops it.
    if (waited == Outcome::Stopped) {
        errorText.clear();
        return waited;
    }
    // A timed-out request also counts as reported, so the missing answer is what tells it from a
    // real one.
    if (waited != Outcome::Answered || answer == nullptr) {
        return Failure(errorText);
    }
    response.errorStatus = static_cast<int32_t>(answer->errstat);
    response.errorIndex = static_cast<int32_t>(answer->errindex);
    // Only the first variable is taken, matching the single one sent; an answer without variables
    // gives an empty binding. This has to happen before the pdu is freed.
    response.binding = answer->variables != nullptr ? BindingOf(*answer->variables) : SnmpBinding{};
    snmp.snmp_free_pdu(answer);
    // Must be null again before the next Send, which would otherwise free this pdu twice or take
    // it for its own answer after a time-out.
    answer = nullptr;
    return Outcome::Answered;
}

SnmpManagerSession::Outcome SnmpManagerSession::Failure(std::string& errorText) const {
    int systemError = 0;
    int snmpError = 0;
    char* text = nullptr;
    NetSnmp().snmp_sess_error(session, &systemError, &snmpError, &text);
    errorText = text != nullptr ? text : "";
    // The library allocates the text for the caller, who frees it.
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
