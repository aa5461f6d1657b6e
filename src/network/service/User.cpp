/*
 * Takes a caller from greeting to answer as a small state machine. OnReceive checks the greeting,
 * then reads the request: a CALL keeps the rest of its message and waits for a provider, a STATUS
 * waits for a status answer. Both set their state before asking the list to retry, because
 * TryServe does nothing outside the two waiting states. A call stays in kForwarded until
 * DeliverReply sends the reply; a status is answered in TryServe itself.
 */
#include "network/service/User.h"

#include "foundation/DebugTracer.h"
#include "network/service/BrokerConnectionList.h"
#include "network/service/Provider.h"
#include "network/service/ServiceMessage.h"

namespace {

constexpr uint32_t kTraceCategory = 0x2;

}  // namespace

User::User(BrokerConnectionList& owner, int64_t now)
    : BrokerConnection(owner, ServiceConnectionSocket::kCallerLinkKey),
      deadline(now + kFirstDeadlineSeconds) {}

bool User::OnReceive(std::unique_ptr<IpConnectionData> message) {
    switch (state) {
        case kWaitingForLabel:
            return Greet(*message);
        case kWaitingForRequest:
            TakeRequestMessage(std::move(message));
            return true;
        default:
            // A caller connection serves one request.
            return false;
    }
}

bool User::IsTimedOut(int64_t now) {
    // The deadline's own second still counts: a deadline of 1020 has not passed at 1020 and has at
    // 1021.
    if (deadline >= now) {
        return false;
    }
    // A provider that has answered this caller and serves another one by now stays.
    auto* provider = dynamic_cast<Provider*>(owner.FindBySerial(servingSerial));
    // The provider is looked up by serial because it may have gone since it took the call; the
    // cast then gives null. One still busy with this caller is removed along with it.
    if (provider != nullptr && provider->IsServing(GetSerial())) {
        owner.RemoveConnection(provider);
    }
    return true;
}

void User::TryServe() {
    if (state == kWaitingForStatus) {
        std::unique_ptr<IpConnectionData> answer = owner.FindStatusAnswer(serviceName, password);
        if (answer) {
            Send(std::move(answer));
            state = kDone;
        }
    } else if (state == kWaitingForProvider) {
        BrokerConnection* provider = owner.FindReadyProvider(serviceName, password);
        if (provider != nullptr && !DropIfCallerGone()) {
            servingSerial = provider->GetSerial();
            provider->AcceptCall(*this);
            state = kForwarded;
        }
    }
}

void User::DeliverReply(std::unique_ptr<IpConnectionData> message) {
    Send(std::move(message));
    state = kDone;
}

std::unique_ptr<IpConnectionData> User::TakeRequest() {
    // There is a request to give only after a CALL, and only once: a second call gets null.
    if (!heldRequest) {
        return nullptr;
    }
    state = kForwarded;
    // The address goes behind the elements that TakeRequestMessage left unread, so it is the last
    // one in the forwarded message.
    heldRequest->AddText(callerAddress);
    return std::move(heldRequest);
}

bool User::Greet(IpConnectionData& message) {
    // A missing or mistyped greeting reads as 0 and is refused like a wrong one.
    if (ServiceMessage::ReadLong(message) != kGreeting) {
        return false;
    }
    SendText("OK");
    state = kWaitingForRequest;
    int port = 0;
    GetSocket().GetPeerName(callerAddress, port);
    name = "client ";
    name.Append(callerAddress);
    FRELK_TRACE(kTraceCategory, "User::OnReceive", "waiting_for_label: connection_name=%s",
                name.GetText());
    FRELK_TRACE(kTraceCategory, "User::OnReceive", "waiting_for_label: theApp.quiet_flag=%ld",
                static_cast<long>(owner.IsQuiet() ? 1 : 0));
    TextString line(name);
    line.Append(" connected");
    owner.LogUnlessQuiet(line);
    return true;
}

void User::OnPartnerGone() {
    if (state == kWaitingForProvider || state == kWaitingForStatus) {
        // Leaving the waiting state keeps TryServe from serving this request later and keeps it
        // from being counted twice.
        state = kDone;
        owner.CountDroppedRequest();
    }
}

bool User::DropIfCallerGone() {
    if (!GetSocket().IsPartnerGone()) {
        return false;
    }
    heldRequest.reset();
    state = kDone;
    owner.CountDroppedRequest();
    return true;
}

void User::TakeRequestMessage(std::unique_ptr<IpConnectionData> message) {
    request = ServiceMessage::ReadText(*message);
    serviceName = ServiceMessage::ReadText(*message);
    password = ServiceMessage::ReadText(*message);
    const int32_t waitSeconds = ServiceMessage::ReadLong(*message);
    FRELK_TRACE(kTraceCategory, "User::OnReceive",
                "waiting_for_request: request=%s service=%s wait_seconds=%ld", request.GetText(),
                serviceName.GetText(), static_cast<long>(waitSeconds));
    // A STATUS request carries no wait time: it keeps the deadline of its connection.
    if (request.GetView() != "STATUS") {
        // The wait replaces the first deadline and runs from now: 30 seconds asked for at 1000
        // give 1030. A missing number reads as 0.
        deadline = owner.Now() + waitSeconds;
    }
    if (request.GetView() == "CALL") {
        heldRequest = std::move(message);
        state = kWaitingForProvider;
        owner.RetryAll();
    } else if (request.GetView() == "STATUS") {
        state = kWaitingForStatus;
        owner.RetryAll();
    } else {
        SendText("Illegal request type");
        state = kDone;
    }
    FRELK_TRACE(kTraceCategory, "User::OnReceive", "waiting_for_request: end");
}
