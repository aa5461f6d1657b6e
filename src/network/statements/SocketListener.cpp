/*
 * Starts a port listener from the given settings and makes a connection task for each client it
 * reports.
 */
#include "network/statements/SocketListener.h"

#include "network/MessageConversation.h"
#include "network/statements/ListenerConnectionTask.h"
#include "network/statements/ListenerConnections.h"

SocketListener::SocketListener(const ListenerSettings& settings,
                               std::shared_ptr<ListenerConnections> connections)
    : settings(std::make_shared<const ListenerSettings>(settings)),
      connections(std::move(connections)) {}

// A SIMPLE listener talks plain text lines, as SIMPLE senders and line-based clients do.
bool SocketListener::Start() {
    listener.SetSimpleMode(settings->simple);
    // Captures the messages object itself, not this listener.
    listener.SetAcceptGate([messages = connections->Messages()](platform::ThreadId thread) {
        return messages->MayAccept(thread);
    });
    // Simple mode passes key 0 instead of the messaging key.
    const int32_t key = settings->simple ? 0 : MessageConversation::kMessagingKey;
    return listener.Start(settings->port, &SocketListener::MakeConnectionTask, this, key, "");
}

// Static because the listener calls it with a plain pointer, the one Start passed as this; the
// SocketListener must therefore stay at its address.
IpConnectionTask* SocketListener::MakeConnectionTask(void* argument) {
    auto* owner = static_cast<SocketListener*>(argument);
    return new ListenerConnectionTask(owner->settings, owner->connections);
}
