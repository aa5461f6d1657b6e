#pragma once

#include <memory>

#include "network/IpConnectionTask.h"
#include "network/statements/ListenerSettings.h"
#include "platform/tasking/Message.h"

class ListenerConnections;

// One client of a LISTEN: every message it sends (after the listener's key, unless SIMPLE)
// becomes a background event that calls the listener's procedure; the task then waits for
// that procedure's reply and sends it. One message is served at a time.
class ListenerConnectionTask : public IpConnectionTask {
public:
    ListenerConnectionTask(std::shared_ptr<const ListenerSettings> settings,
                           std::shared_ptr<ListenerConnections> connections);

protected:
    bool OnConnectionStart() override;
    void OnTaskEnd() override;
    // A client that went away without a Closedown ends the task as well.
    void OnDisconnect() override;
    void OnMessage(std::unique_ptr<IpConnectionData> message) override;

private:
    void SendReply(std::unique_ptr<IpConnectionData> reply);

    std::shared_ptr<const ListenerSettings> settings;
    std::shared_ptr<ListenerConnections> connections;
    platform::ThreadId thread = 0;
    bool disconnecting = false;
};
