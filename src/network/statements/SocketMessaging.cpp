/*
 * Joins a run's LISTEN listeners and its SEND to the background events. Listeners share one
 * ListenerConnections, which also supplies the reports of unsent replies and the count of dropped
 * messages that are written out here. StopEvents ends the listening, FinishEvents waits for the
 * connections and turns lost replies into a failure text, and StopBackgroundWork cancels rather
 * than waits. listenersLock guards the list of listeners; sendLock guards the conversation that a
 * stop may cancel.
 */
#include "network/statements/SocketMessaging.h"

#include <algorithm>
#include <string>

#include "network/MessageConversation.h"
#include "network/statements/ListenerConnections.h"
#include "network/statements/ReplyOutput.h"
#include "network/statements/SocketListener.h"

namespace {

constexpr const char* kRepliesNotSent = "LISTEN replies not sent at the end of the run";
constexpr const char* kRepliesLost = "LISTEN replies not sent during the run";
constexpr const char* kMessagesDropped = "LISTEN messages dropped as their clients had gone: ";

}  // namespace

SocketMessaging::SocketMessaging(ActionEnvironment& environment)
    : environment(environment),
      events(environment.GetBackgroundEvents()),
      stop(environment.StopSignal()),
      connections(std::make_shared<ListenerConnections>(events)) {
    // Done in the body, when the members that the event methods use are already built.
    events.AddEventSource(*this);
}

SocketMessaging::~SocketMessaging() {
    // Taken off first, since the listeners and connections behind the event methods are torn down
    // next.
    events.RemoveEventSource(*this);
    {
        std::lock_guard guard(listenersLock);
        listeners.clear();
    }
    connections->Shut();
    WriteUnsentReplies();
    WriteDroppedMessages();
}

TextString SocketMessaging::Listen(const TextString& procedure, int32_t port, const TextString& key,
                                   bool simple) {
    // The port's former listener is destroyed before the new one starts; if Start then fails, the
    // port has no listener.
    ListenStop(port);
    ListenerSettings settings{procedure, key, port, simple};
    auto listener = std::make_unique<SocketListener>(settings, connections);
    if (!listener->Start()) {
        TextString failure("Cannot start listener for port ");
        failure.Append(std::to_string(port).c_str());
        return failure;
    }
    std::lock_guard guard(listenersLock);
    listeners.push_back(std::move(listener));
    return "OK";
}

void SocketMessaging::ListenStop(int32_t port) {
    std::vector<std::unique_ptr<SocketListener>> stopped;
    {
        std::lock_guard guard(listenersLock);
        // With listeners on 5000, 5001 and 5002, port 5001 keeps 5000 and 5002 in order and puts
        // 5001 last. Port 0 makes the test false for every listener, so none is kept.
        auto kept = std::stable_partition(
            listeners.begin(), listeners.end(),
            [port](const auto& listener) { return port != 0 && listener->GetPort() != port; });
        std::move(kept, listeners.end(), std::back_inserter(stopped));
        // The moved-from pointers are null, so they must go before another call asks them for
        // GetPort.
        listeners.erase(kept, listeners.end());
    }
    // Stopped outside the lock: each waits for its listener task to close.
}

bool SocketMessaging::IsListening() {
    std::lock_guard guard(listenersLock);
    return !listeners.empty();
}

TextString SocketMessaging::Send(const IpConnectionData& message, const char* host, int32_t port,
                                 bool simple, std::unique_ptr<IpConnectionData>& reply) {
    MessageConversation conversation(simple);
    conversation.SetStop(&stop);
    {
        std::lock_guard guard(sendLock);
        sending = &conversation;
        // A stop that came before the conversation was entered in sending found nothing to cancel,
        // so it is cancelled here, before Run.
        if (stopped) {
            conversation.Cancel();
        }
    }
    const TextString answer = conversation.Run(
        host, port,
        [&message](IpConnectionData& outgoing, TextString&) {
            outgoing = message;
            return true;
        },
        reply);
    std::lock_guard guard(sendLock);
    // The pointer names a local object; clearing it under the lock keeps a later stop from
    // cancelling a conversation that is gone.
    sending = nullptr;
    return answer;
}

void SocketMessaging::StopEvents() {
    ListenStop(0);
    connections->FinishAll();
}

// Every reply that could not go out fails the run, at its end or earlier (a client that reset,
// a reader ended for taking too slowly); those of a stopped run go with the stop's own failure.
TextString SocketMessaging::FinishEvents() {
    connections->WaitUntilEnded();
    WriteDroppedMessages();
    // Decides between the two texts: reports found now give kRepliesNotSent, even if others were
    // written earlier in the run.
    if (WriteUnsentReplies()) {
        return kRepliesNotSent;
    }
    return repliesLost ? TextString(kRepliesLost) : TextString();
}

void SocketMessaging::StopBackgroundWork() {
    connections->Output()->Stop();
    connections->CloseAll();
    std::lock_guard guard(sendLock);
    // Set under the same lock as sending, so a SEND is either cancelled below or sees the flag
    // before it runs.
    stopped = true;
    if (sending != nullptr) {
        sending->Cancel();
    }
}

bool SocketMessaging::WriteUnsentReplies() {
    const std::vector<TextString> unsent = connections->TakeUnsentReports();
    for (const TextString& line : unsent) {
        environment.WriteOutputLine(ActionEnvironment::kErrorLine, line);
    }
    // Stays true once set, so that replies reported during an earlier wait still fail the run in
    // FinishEvents.
    repliesLost = repliesLost || !unsent.empty();
    return !unsent.empty();
}

void SocketMessaging::WriteDroppedMessages() {
    const std::uint64_t dropped = connections->Messages()->TakeDropped();
    if (dropped > 0) {
        TextString line(kMessagesDropped);
        line.Append(std::to_string(dropped).c_str());
        environment.WriteOutputLine(ActionEnvironment::kNoteLine, line);
    }
}
