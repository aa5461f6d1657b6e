#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/TextString.h"
#include "language/ActionEnvironment.h"
#include "language/BackgroundEvents.h"
#include "language/FamilyState.h"
#include "network/IpConnectionData.h"

class ListenerConnections;
class MessageConversation;
class SocketListener;

namespace platform {
class WaitObject;
}

// The messaging of one run: the active listeners, whose clients' messages become background
// events, and the SEND in progress. The script waits for events while a listener is active,
// and writes the replies that its connections could not send to its log as it waits. At the
// end of the main program it waits until the replies handed over have gone out, so that the
// process does not end before them, and says in one line how many messages were dropped as
// their clients had gone before the script took them.
class SocketMessaging final : public FamilyState, public BackgroundEventSource {
public:
    explicit SocketMessaging(ActionEnvironment& environment);
    ~SocketMessaging() override;

    // "OK", or "Cannot start listener for port " and the port. Replaces a listener of the port.
    TextString Listen(const TextString& procedure, int32_t port, const TextString& key,
                      bool simple);
    // Port 0 stops every listener.
    void ListenStop(int32_t port);
    bool IsListening();
    // Sends the message (the key text first unless SIMPLE, then the lines) and waits for the
    // reply: "OK" and the reply, or the failure text.
    TextString Send(const IpConnectionData& message, const char* host, int32_t port, bool simple,
                    std::unique_ptr<IpConnectionData>& reply);

    bool IsWaitedFor() override { return IsListening(); }
    void BeginWait() override { WriteUnsentReplies(); }
    void EndWait() override { WriteUnsentReplies(); }
    void StopEvents() override;
    TextString FinishEvents() override;
    void StopBackgroundWork() override;

private:
    // True when there were any.
    bool WriteUnsentReplies();
    // One line with the count of messages dropped as their clients had gone, if any.
    void WriteDroppedMessages();

    ActionEnvironment& environment;
    BackgroundEvents& events;
    // The run's stop, which ends a SEND's lookup of its host.
    platform::WaitObject& stop;
    std::shared_ptr<ListenerConnections> connections;
    std::mutex listenersLock;
    std::vector<std::unique_ptr<SocketListener>> listeners;
    std::mutex sendLock;
    MessageConversation* sending = nullptr;
    bool stopped = false;  // guarded by sendLock
    // A reply was reported as not sent; the run fails at its end.
    bool repliesLost = false;
};
