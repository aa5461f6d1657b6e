/*
 * Runs the provider's side of a call as a state machine driven by OnReceive. A sign-on makes the
 * provider ready, AcceptCall forwards a caller's request and makes it serving, the next message
 * goes back to that caller as the reply, and a closing message makes it ready again. Each time it
 * becomes ready, RetryAll lets the other peers try to be served. A message that does not fit the
 * state returns false, which removes the connection.
 */
#include "network/service/Provider.h"

#include <algorithm>

#include "foundation/DebugTracer.h"
#include "network/service/BrokerConnectionList.h"
#include "network/service/ServiceMessage.h"
#include "network/service/User.h"

namespace {

constexpr uint32_t kTraceCategory = 0x4;

}  // namespace

Provider::Provider(BrokerConnectionList& owner)
    : BrokerConnection(owner, ServiceConnectionSocket::kProviderLinkKey) {}

std::unique_ptr<IpConnectionData> Provider::GetStatusAnswer() const {
    auto answer = std::make_unique<IpConnectionData>();
    answer->AddText("OK");
    answer->AddText(state == kReady ? "OK" : "WAITING");
    answer->AddLong(static_cast<int32_t>(variableNameEnds.size()));
    // Each name runs from the end of the one before it: ends of 2, 2 and 5 give names of 2, 0 and
    // 3 bytes.
    uint32_t start = 0;
    for (const uint32_t end : variableNameEnds) {
        answer->AddText(variableNames.data() + start, static_cast<int>(end - start));
        start = end;
    }
    return answer;
}

bool Provider::OnReceive(std::unique_ptr<IpConnectionData> message) {
    const void* data = message.get();
    FRELK_TRACE(kTraceCategory, "Provider::OnReceive", "data=%p", data);
    bool keep = false;
    switch (state) {
        case kWaitingForSigningOn:
            keep = SignOn(*message);
            break;
        case kServing:
            HandleReply(std::move(message));
            keep = true;
            break;
        case kWaitingForAfterReply:
            keep = HandleAfterReply(*message);
            break;
        default:
            // A provider must not talk while it is ready.
            break;
    }
    FRELK_TRACE(kTraceCategory, "Provider::OnReceive", "end data=%p", data);
    return keep;
}

bool Provider::Matches(const TextString& service, const TextString& givenPassword) const {
    return serviceName.GetView() == service.GetView() &&
           password.GetView() == givenPassword.GetView();
}

void Provider::AcceptCall(User& user) {
    if (state != kReady) {
        return;
    }
    std::unique_ptr<IpConnectionData> request = user.TakeRequest();
    // Without a request the provider stays ready for another caller.
    if (!request) {
        return;
    }
    TextString line(name);
    line.Append(" called");
    owner.Log(line);
    // The id finds the caller when the reply comes, and the serial proves that the id has not
    // passed to another peer since.
    servedConnectionId = user.GetConnectionId();
    servedSerial = user.GetSerial();
    state = kServing;
    Send(std::move(request));
}

bool Provider::SignOn(IpConnectionData& message) {
    const int32_t tag = ServiceMessage::ReadLong(message);
    if (tag == kSignOnTag) {
        serviceName = ServiceMessage::ReadText(message);
        password = ServiceMessage::ReadText(message);
        const int32_t count = ServiceMessage::ReadLong(message);
        TakeVariableNames(message, count);
        FRELK_TRACE(kTraceCategory, "Provider::OnReceive",
                    "waiting_for_signing_on service_name=%s variable_count=%ld",
                    serviceName.GetText(), static_cast<long>(count));
        name = "service '";
        name.Append(serviceName);
        name.Append("'");
        TextString line(name);
        line.Append(" connected");
        owner.LogUnlessQuiet(line);
    } else if (tag != kBareReadyTag) {
        return false;
    }
    // The state must change before RetryAll, as FindReadyProvider passes over a provider that is
    // not ready. A call may be accepted inside RetryAll, so the state can already be serving when
    // it returns.
    state = kReady;
    owner.RetryAll();
    return true;
}

// The count comes from the network: only the names that are there are taken. A missing or
// mistyped name reads as an empty one.
void Provider::TakeVariableNames(IpConnectionData& message, int32_t count) {
    // With 3 elements in the message, a count of 1000000 gives 3 and a count of -5 gives 0, so the
    // reserve is bounded by what has arrived.
    const int32_t taken = std::clamp(count, 0, message.GetElementCount());
    variableNameEnds.reserve(static_cast<size_t>(taken));
    for (int32_t index = 0; index < taken; ++index) {
        if (ServiceMessage::IsValueElement(message)) {
            variableNames.append(message.GetFirstData(),
                                 static_cast<size_t>(message.GetFirstSize()));
        }
        message.DropFirst();
        // An end is stored even when no bytes were added, so the later names keep their positions.
        variableNameEnds.push_back(static_cast<uint32_t>(variableNames.size()));
    }
}

void Provider::HandleReply(std::unique_ptr<IpConnectionData> message) {
    // The state moves on even when the caller has gone: the reply is then dropped, but the
    // provider's closing message is still expected.
    state = kWaitingForAfterReply;
    BrokerConnection* caller = owner.FindById(servedConnectionId);
    if (caller == nullptr || caller->GetSerial() != servedSerial) {
        return;
    }
    TextString line(name);
    line.Append(" reply received");
    owner.Log(line);
    caller->DeliverReply(std::move(message));
}

bool Provider::HandleAfterReply(IpConnectionData& message) {
    // Only the last element counts. Zero makes the provider ready again, and another value ends
    // the connection.
    while (message.GetElementCount() > 1) {
        message.DropFirst();
    }
    if (ServiceMessage::ReadLong(message) != 0) {
        return false;
    }
    state = kReady;
    owner.RetryAll();
    return true;
}
