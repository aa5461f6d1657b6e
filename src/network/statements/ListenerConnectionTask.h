#pragma once

#include <memory>

#include "network/IpConnectionTask.h"
#include "network/statements/ListenerSettings.h"

class ListenerConnections;
class ReplyChannel;

// One client of a LISTEN: every message it sends (after the listener's key, unless SIMPLE)
// becomes a background event that calls the listener's procedure; the connection holds the
// client's further messages until that procedure's reply has come and gone out, so that it
// holds no more than one reply. One message is served at a time. A SIMPLE connection closes
// once its reply has gone out. A reply that cannot go, as the client reset the connection or
// took nothing of it for the stall limit, ends the connection and is written to the run's log.
class ListenerConnectionTask : public IpConnectionTask {
public:
    ListenerConnectionTask(std::shared_ptr<const ListenerSettings> settings,
                           std::shared_ptr<ListenerConnections> connections);

protected:
    bool OnConnectionStart() override;
    void OnTaskEnd() override;
    void OnMessage(std::unique_ptr<IpConnectionData> message) override;
    void OnCommand(std::int64_t command) override;
    void OnSent() override;

private:
    void SendReply(std::unique_ptr<IpConnectionData> reply);
    void ReportUnsentReply();

    std::shared_ptr<const ListenerSettings> settings;
    std::shared_ptr<ListenerConnections> connections;
    std::shared_ptr<ReplyChannel> waitingReply;
    // The reply being sent, told once it has gone out.
    std::shared_ptr<ReplyChannel> sendingReply;
};
