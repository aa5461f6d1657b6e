#include "network/statements/ListenerConnectionTask.h"

#include <cstring>

#include "network/statements/ListenerConnections.h"
#include "network/statements/MessageEventData.h"
#include "network/statements/ReplyChannel.h"
#include "network/statements/ReplyOutput.h"

namespace {

// Byte for byte and case-sensitive; two empty keys are equal.
bool SameKey(const TextString& given, const TextString& expected) {
    return given.GetLength() == expected.GetLength() &&
           std::memcmp(given.GetText(), expected.GetText(), given.GetLength()) == 0;
}

}  // namespace

ListenerConnectionTask::ListenerConnectionTask(std::shared_ptr<const ListenerSettings> settings,
                                               std::shared_ptr<ListenerConnections> connections)
    : settings(std::move(settings)), connections(std::move(connections)) {}

bool ListenerConnectionTask::OnConnectionStart() {
    SetOutputBudget(connections->Output());
    return connections->Add(GetAddress());
}

// A reply that comes after the end finds its channel cancelled. One that was given and cannot
// go any more, as the connection broke, is written to the run's log: REPLY has returned. A
// message that waited for room goes with its client.
void ListenerConnectionTask::OnTaskEnd() {
    if (received && IsPartnerGone()) {
        connections->Messages()->CountDropped();
    }
    received.reset();
    if (waitingReply && waitingReply->Cancel()) {
        ReportUnsentReply(UnsentReason());
    }
    waitingReply.reset();
    if (IsReplyLost()) {
        ReportUnsentReply(UnsentReason());
    } else if (sendingReply) {
        replyOutAsItEnded = true;
    }
    if (sendingReply) {
        sendingReply->Done();
        sendingReply.reset();
    }
    awaitingAcknowledgement = replyUnacknowledged = false;
    connections->Remove(GetAddress());
}

// The end lingered while the reply went on to the system, and was then cut (a stop) or failed.
void ListenerConnectionTask::OnSocketClosing() {
    if (replyOutAsItEnded && !HasPartnerAcknowledgedEverything()) {
        ReportUnsentReply(UnsentReason());
    }
    replyOutAsItEnded = false;
}

// Only bytes unacknowledged when the connection ended are lost: a client that took the whole
// reply and closed at once has it, however soon its close came after the last look. A reply
// still going out from a connection that stands goes on as the end lingers; one whose client
// has reset it is lost, whether the reset was met by a send or told by the receive event.
bool ListenerConnectionTask::IsReplyLost() const {
    if (sendingReply) {
        return (!IsConnected() || IsPartnerGone()) && !HasPartnerAcknowledgedEverything();
    }
    return (awaitingAcknowledgement || replyUnacknowledged) && !HasPartnerAcknowledgedEverything();
}

void ListenerConnectionTask::OnMessage(std::unique_ptr<IpConnectionData> message) {
    if (!settings->simple) {
        TextString key;
        message->GetNextText(key);
        if (!SameKey(key, settings->key)) {
            Close("Wrong key");
            return;
        }
    }
    HoldMessages();
    received = std::move(message);
    HandOver();
}

// A client that has gone cannot be answered: its message is dropped. While the script's
// waiting messages are at their bound, the message waits here, and so do the client's next
// ones (kRoomCommand brings its turn).
void ListenerConnectionTask::HandOver() {
    if (IsPartnerGone()) {
        received.reset();
        connections->Messages()->CountDropped();
        Close(ReplyChannel::kNotConnected);
        return;
    }
    if (!connections->Messages()->Admit(GetAddress())) {
        return;
    }
    waitingReply = std::make_shared<ReplyChannel>(GetAddress(), connections->Output());
    auto data =
        std::make_unique<MessageEventData>(std::move(received), GetPeerAddress(), settings->port,
                                           waitingReply, connections->Messages());
    connections->PostEvent(GetAddress(), waitingReply, settings->procedure, std::move(data),
                           GetPeerAddress(), settings->port);
}

void ListenerConnectionTask::OnCommand(std::int64_t command) {
    switch (command) {
        case ReplyChannel::kReplyCommand:
            if (waitingReply) {
                std::unique_ptr<IpConnectionData> reply = waitingReply->TakeReply();
                const IpOutputPlacement placement = waitingReply->GetPlacement();
                sendingReply = std::move(waitingReply);
                SendReply(std::move(reply), placement);
            }
            break;
        case ListenerConnections::kFinishCommand:
            Finish();
            break;
        case WaitingMessages::kRoomCommand:
            if (received && !finishing) {
                HandOver();
            }
            break;
        default:
            break;
    }
}

// The run has ended. A reply that is given comes before this command; one that is not given by
// now never comes, and the end releases its channel. What is still on its way must be taken at
// the least rate, judged from its reply's start (or from now, without one).
void ListenerConnectionTask::Finish() {
    finishing = true;
    HoldMessages();
    RequireTakingRate(connections->Output()->TakingRule());
    if (sendingReply || awaitingAcknowledgement) {
        return;
    }
    if (IsConnected()) {
        CloseWhenAcknowledged();
    } else {
        Close("Closed by its server");
    }
}

// The client's next message is taken, or a SIMPLE connection or one the run's end finishes
// closed once the client has acknowledged the reply, only now: closing before would cut a long
// reply.
void ListenerConnectionTask::OnSent() {
    if (!sendingReply) {
        return;
    }
    sendingReply.reset();
    if (settings->simple || finishing) {
        CloseWhenAcknowledged();
        return;
    }
    if (!HasEverythingAcknowledged()) {
        replyUnacknowledged = true;
        NotifyWhenAcknowledged();
    }
    ReleaseMessages();
}

// Mostly a client has acknowledged a short reply by the time the system took it.
void ListenerConnectionTask::CloseWhenAcknowledged() {
    if (HasEverythingAcknowledged()) {
        Close("Reply sent");
        return;
    }
    awaitingAcknowledgement = true;
    NotifyWhenAcknowledged();
}

void ListenerConnectionTask::OnAcknowledged() {
    replyUnacknowledged = false;
    if (awaitingAcknowledgement) {
        awaitingAcknowledgement = false;
        Close("Reply sent");
    }
}

// An empty reply cannot travel as a message: the client learns of it by a Closedown, or in
// SIMPLE mode by the end of the connection, instead of waiting for ever. The client's taking is
// judged from here on; once the reply is in the queue, the queue counts it.
void ListenerConnectionTask::SendReply(std::unique_ptr<IpConnectionData> reply,
                                       const IpOutputPlacement& placement) {
    const bool empty = reply == nullptr || reply->IsEmpty();
    if (empty && !settings->simple) {
        reply = std::make_unique<IpConnectionData>();
        reply->AddClosedown();
    }
    if (!empty || !settings->simple) {
        MeasureTakingFrom();
        RequireTakingRate(connections->Output()->TakingRule());
        Send(std::move(reply), placement);
    }
    sendingReply->Done();
    // Mostly the system takes the whole reply at once: no report needs to be waited for.
    if (HasSentEverything()) {
        OnSent();
    } else {
        NotifyWhenSent();
    }
}

const char* ListenerConnectionTask::UnsentReason() const {
    return GetSocketErrorText().IsNotEmpty() ? GetSocketErrorText().GetText()
                                             : GetCloseReason().GetText();
}

void ListenerConnectionTask::ReportUnsentReply(const char* reason) {
    TextString line("LISTEN reply to ");
    line.Append(GetPeerAddress());
    line.Append(" not sent: ");
    line.Append(*reason != '\0' ? reason : ReplyChannel::kNotConnected);
    connections->ReportUnsentReply(line);
}
