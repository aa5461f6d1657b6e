#include "network/ExternalLinkTask.h"

#include <algorithm>
#include <system_error>

#include "foundation/DecimalNumber.h"
#include "foundation/MultiTaskingBase.h"
#include "network/ExternalLinkClient.h"
#include "network/ExternalLinkEventTask.h"
#include "network/GetIpErrorMessage.h"
#include "network/IpNotifyTarget.h"
#include "platform/tasking/MessageLoop.h"

namespace {

// A longer period would not fit the timer's milliseconds.
constexpr std::int64_t kLongestReconnectSeconds = 4000000;

// The answer code each request expects, and the text when another one comes.
struct Expected {
    int32_t pending;
    int32_t code;
    const char* failure;
};

constexpr Expected kExpected[] = {
    {LinkRequest::kConnect, ExternalLinkMessage::kConnectAnswer,
     "Illegal answer to connect request received from host"},
    {LinkRequest::kFieldNames, ExternalLinkMessage::kFieldNamesAnswer,
     "Illegal answer to fieldnames request received from host"},
    {LinkRequest::kGetField, ExternalLinkMessage::kGetFieldAnswer,
     "Illegal answer to get field request received from host"},
    {LinkRequest::kSetField, ExternalLinkMessage::kSetFieldAnswer,
     "Illegal answer to set field request received from host"},
    {LinkRequest::kUpdatedData, ExternalLinkMessage::kUpdatedDataAnswer,
     "Illegal answer to updated data request received from host"},
    {LinkRequest::kCanUpdate, ExternalLinkMessage::kCanUpdateAnswer,
     "Illegal answer to can-update request received from host"},
};

const Expected* FindExpected(int32_t pending) {
    for (const Expected& expected : kExpected) {
        if (expected.pending == pending) {
            return &expected;
        }
    }
    return nullptr;
}

}  // namespace

bool ExternalLinkTask::StartTask() {
    try {
        auto task = std::make_unique<ExternalLinkEventTask>(client);
        eventTask = task.get();
        MultiTaskingBase::StartWorkTask(task.release());
    } catch (const std::system_error&) {
        eventTask = nullptr;
        return false;
    }
    connection.SetNotify(0, kNotifyMessage);
    return true;
}

void ExternalLinkTask::EndTask() {
    platform::MessageLoop::Current().KillTimer(0, kReconnectTimer);
    // No request waits here and no one asks for the state: the client ends its task only as
    // it is destroyed.
    connection.Close();
    ExternalLinkEventTask::StopAndWait(eventTask);
}

bool ExternalLinkTask::FilterMessage(const platform::Message& message) {
    if (message.message == kNotifyMessage) {
        if (message.wParam == IpNotifyTarget::kData) {
            answerTimer.NoteSign();
            client.NoteHostSign();
        }
        if (std::unique_ptr<IpConnectionNotification> event = connection.Translate(message)) {
            OnNotification(*event);
        }
        return false;
    }
    if (message.message == platform::WM_TIMER && message.window == 0 &&
        message.wParam == kReconnectTimer) {
        platform::MessageLoop::Current().KillTimer(0, kReconnectTimer);
        reconnecting = true;
        StartConnection();
        return false;
    }
    if (answerTimer.IsTimer(message)) {
        const auto taking = connection.LastServerTakingSign();
        if (answerTimer.HasRunOut(taking)) {
            OnAnswerTimeOut();
        } else {
            client.NoteHostSign(taking);
        }
        return false;
    }
    return true;
}

void ExternalLinkTask::ProcessItem(ListItem* item) {
    auto& request = static_cast<LinkRequest&>(*item);
    switch (request.kind) {
        case LinkRequest::Kind::Connect:
            // A reconnect period of an earlier connect ends here.
            platform::MessageLoop::Current().KillTimer(0, kReconnectTimer);
            reconnecting = false;
            kept = request.connect;
            waitingSequence = request.sequence;
            StartConnection();
            break;
        case LinkRequest::Kind::Disconnect:
            Disconnect(request.sequence);
            break;
        case LinkRequest::Kind::Message:
            SendRequest(request);
            break;
    }
}

// The answer time runs from here to the end of the sign-on.
void ExternalLinkTask::StartConnection() {
    lateAnswers = 0;
    answerTimer.Start(client.GetAnswerWait(), client.GetAnswerWait());
    connection.Connect(kept.host.GetText(), kept.port, ExternalLinkClient::kCodingKey);
}

void ExternalLinkTask::Disconnect(std::uint64_t sequence) {
    kept.reconnectSeconds = 0;
    platform::MessageLoop::Current().KillTimer(0, kReconnectTimer);
    const bool wasConnected = connection.IsConnected();
    connection.Close();
    client.SetConnected(false);
    pending = LinkRequest::kNone;
    waitingSequence = sequence;
    Reply(wasConnected, wasConnected ? "OK" : "Not connected");
}

void ExternalLinkTask::SendRequest(LinkRequest& request) {
    waitingSequence = request.sequence;
    if (!connection.IsConnected()) {
        Reply(false, "Not connected");
        return;
    }
    pending = request.pending;
    answerTimer.Start(client.GetAnswerWait(), client.GetAnswerWait());
    connection.Send(request.message->Encode());
}

void ExternalLinkTask::Reply(bool success, const char* text, std::unique_ptr<StringList> list,
                             bool answered, LinkFieldValues values) {
    answerTimer.Stop();
    const std::uint64_t sequence = waitingSequence;
    waitingSequence = 0;
    client.Answer(sequence, success, success || answered, text, std::move(list), std::move(values));
}

// A sign-on that has not come through leaves the link unconnected, to be tried again after the
// reconnect period; a request that has gone out leaves its answer to be dropped when it comes.
void ExternalLinkTask::OnAnswerTimeOut() {
    answerTimer.Stop();
    // A sign-on is part of making the link: its time-out is the connect's.
    const bool linked = pending != LinkRequest::kConnect && connection.IsConnected();
    TextString text;
    GetTimeOutMessage(text, linked);
    if (!linked) {
        connection.Close();
        client.SetConnected(false);
        pending = LinkRequest::kNone;
        signingOnAgain = false;
        reconnecting = false;
        Reply(false, text.GetText());
        StartReconnectTimer();
        return;
    }
    if (pending != LinkRequest::kNone) {
        ++lateAnswers;
        pending = LinkRequest::kNone;
    }
    Reply(false, text.GetText());
}

void ExternalLinkTask::OnNotification(IpConnectionNotification& event) {
    switch (event.kind) {
        case IpConnectionNotification::kConnected:
            OnConnected();
            break;
        case IpConnectionNotification::kError:
            OnConnectionLost(event.text, false);
            break;
        case IpConnectionNotification::kEnded:
            OnConnectionLost(event.text, true);
            break;
        default:
            OnMessage(std::move(event.message));
            break;
    }
}

void ExternalLinkTask::OnConnected() {
    signingOnAgain = reconnecting;
    reconnecting = false;
    ExternalLinkMessage request;
    request.MakeConnect(kept.group.GetText(), kept.password.GetText(), kept.updateMode);
    pending = LinkRequest::kConnect;
    client.SetConnected(true);
    connection.Send(request.Encode());
}

// A failed attempt or a broken connection ends the waiting request with the connection's text;
// a reconnect attempt that fails has no one waiting. A close by the host is a failure too, so
// that no request takes it for its answer.
void ExternalLinkTask::OnConnectionLost(const TextString& text, bool closedByHost) {
    client.SetConnected(false);
    Reply(false, text.GetText());
    pending = LinkRequest::kNone;
    lateAnswers = 0;
    reconnecting = false;
    if (closedByHost) {
        eventTask->Queue(std::make_unique<ExternalLinkEventTask::Event>(
            ExternalLinkEventTask::Event::kDisconnected));
    }
    StartReconnectTimer();
}

void ExternalLinkTask::OnMessage(std::unique_ptr<IpConnectionData> data) {
    ExternalLinkMessage answer;
    TextString error;
    const int32_t code = answer.Decode(std::move(data), error);
    if (code == ExternalLinkMessage::kFieldUpdate) {
        // A link in update mode asks for every value it uses: a push is of no use to it.
        if (kept.updateMode) {
            return;
        }
        TextString name;
        answer.GetNextString(name);
        std::unique_ptr<StringList> lines = answer.TakeList();
        eventTask->QueueFieldUpdate(name,
                                    lines ? std::move(lines) : std::make_unique<StringList>());
        return;
    }
    if (lateAnswers > 0) {
        --lateAnswers;
        return;
    }
    const Expected* expected = FindExpected(pending);
    if (expected == nullptr) {
        return;
    }
    if (pending == LinkRequest::kCanUpdate) {
        TextString text;
        TextString flag;
        answer.GetNextString(text);
        answer.GetNextString(flag);
        pending = LinkRequest::kNone;
        Reply(ExternalLinkMessage::IsTrue(flag.GetText()), text.GetText(), nullptr, true);
        return;
    }
    if (code != expected->code) {
        pending = LinkRequest::kNone;
        Reply(false, error.IsNotEmpty() ? error.GetText() : expected->failure);
        return;
    }
    const int32_t answered = pending;
    pending = LinkRequest::kNone;
    switch (answered) {
        case LinkRequest::kConnect:
            OnConnectAnswer(answer);
            break;
        case LinkRequest::kFieldNames:
        case LinkRequest::kGetField: {
            std::unique_ptr<StringList> list = answer.TakeList();
            Reply(true, "", list ? std::move(list) : std::make_unique<StringList>());
            break;
        }
        default:
            Reply(true, "OK");
            break;
    }
}

// The blocks of a successful sign-on reach the owner as field updates, or with the answer to a
// caller that asked for them, so that they are in place before anything the caller does next;
// a block's count is bounded by the strings that are there.
void ExternalLinkTask::OnConnectAnswer(ExternalLinkMessage& answer) {
    TextString text;
    TextString flag;
    answer.GetNextString(text);
    answer.GetNextString(flag);
    const bool success = ExternalLinkMessage::IsTrue(flag.GetText());
    const bool toCaller = kept.valuesInAnswer && !signingOnAgain;
    LinkFieldValues values;
    const StringList* remaining = answer.GetList();
    while (success && remaining != nullptr && remaining->GetCount() >= 2) {
        TextString name;
        TextString count;
        answer.GetNextString(name);
        answer.GetNextString(count);
        auto lines = std::make_unique<StringList>();
        TextString line;
        for (int32_t taken = 0; taken < DecimalNumber(count) && answer.GetNextString(line);
             ++taken) {
            lines->AddString(line.GetText());
        }
        if (toCaller) {
            values.push_back(LinkFieldValue{name, std::move(lines)});
        } else {
            eventTask->QueueFieldUpdate(name, std::move(lines));
        }
    }
    // After a reconnect the owner hears of it once the link is signed on again, so that its
    // requests find the sign-on done.
    if (signingOnAgain) {
        signingOnAgain = false;
        answerTimer.Stop();
        if (success) {
            eventTask->Queue(std::make_unique<ExternalLinkEventTask::Event>(
                ExternalLinkEventTask::Event::kReconnected));
        }
        return;
    }
    Reply(success, text.GetText(), nullptr, false, std::move(values));
}

void ExternalLinkTask::StartReconnectTimer() {
    if (kept.reconnectSeconds > 0) {
        const std::int64_t milliseconds =
            std::min<std::int64_t>(kept.reconnectSeconds, kLongestReconnectSeconds) * 1000;
        platform::MessageLoop::Current().SetTimer(0, kReconnectTimer,
                                                  static_cast<std::uint32_t>(milliseconds));
    }
}
