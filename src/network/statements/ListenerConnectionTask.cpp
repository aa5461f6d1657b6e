#include "network/statements/ListenerConnectionTask.h"

#include <cstring>

#include "network/statements/ListenerConnections.h"
#include "network/statements/MessageEventData.h"
#include "network/statements/ReplyChannel.h"
#include "platform/tasking/MessageLoop.h"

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
    thread = platform::MessageLoop::CurrentThreadId();
    return connections->Add(thread);
}

void ListenerConnectionTask::OnTaskEnd() {
    connections->Remove(thread);
}

void ListenerConnectionTask::OnDisconnect() {
    if (!disconnecting) {
        disconnecting = true;
        Close("Partner closed");
    }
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
    auto channel = std::make_shared<ReplyChannel>();
    auto data = std::make_unique<MessageEventData>(std::move(message), GetPeerAddress(),
                                                   settings->port, channel);
    connections->PostEvent(thread, channel, settings->procedure, std::move(data), GetPeerAddress(),
                           settings->port);
    std::unique_ptr<IpConnectionData> reply;
    if (!channel->WaitForReply(reply)) {
        Close("Connection closed by the run");
        return;
    }
    SendReply(std::move(reply));
}

// An empty reply cannot travel as a message: the client learns of it by a Closedown, or in
// SIMPLE mode by the end of the connection, instead of waiting for ever.
void ListenerConnectionTask::SendReply(std::unique_ptr<IpConnectionData> reply) {
    const bool empty = reply == nullptr || reply->IsEmpty();
    if (empty && !settings->simple) {
        reply = std::make_unique<IpConnectionData>();
        reply->AddClosedown();
    }
    if (!empty || !settings->simple) {
        Send(std::move(reply));
    }
    if (settings->simple) {
        Close("Simple reply sent");
    }
}
