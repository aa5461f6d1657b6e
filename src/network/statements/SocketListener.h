#pragma once

#include <memory>

#include "network/IpListener.h"
#include "network/statements/ListenerSettings.h"

class IpConnectionTask;
class ListenerConnections;

// One active LISTEN: its settings and the listener that starts a connection task per client.
class SocketListener {
public:
    SocketListener(const ListenerSettings& settings,
                   std::shared_ptr<ListenerConnections> connections);
    SocketListener(const SocketListener&) = delete;
    SocketListener& operator=(const SocketListener&) = delete;

    // False when the port cannot be listened on.
    bool Start();
    int32_t GetPort() const { return settings->port; }

private:
    static IpConnectionTask* MakeConnectionTask(void* argument);

    std::shared_ptr<const ListenerSettings> settings;
    std::shared_ptr<ListenerConnections> connections;
    // Last, so that its task has stopped before the rest goes.
    IpListener listener;
};
