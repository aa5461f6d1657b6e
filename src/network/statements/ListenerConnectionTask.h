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
// took nothing of it for the stall limit, ends the connection and is written to the run's log;
// so does one that the run's reply output gives up as the largest while it is beyond its bound.
// At the run's end the connection takes no further message and closes once its reply, if it
// has one on the way, has gone out.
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
    void GiveUpReply();
    void Finish();
    void ReportUnsentReply(const char* reason);

    std::shared_ptr<const ListenerSettings> settings;
    std::shared_ptr<ListenerConnections> connections;
    std::shared_ptr<ReplyChannel> waitingReply;
    // The reply being sent, told once it has gone out.
    std::shared_ptr<ReplyChannel> sendingReply;
    // The run has ended: the connection closes once its reply has gone out.
    bool finishing = false;
};
