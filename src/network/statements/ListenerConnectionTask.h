#pragma once

#include <memory>

#include "network/IpConnectionTask.h"
#include "network/statements/ListenerSettings.h"

class ListenerConnections;
class ReplyChannel;

// One client of a LISTEN: every message it sends (after the listener's key, unless SIMPLE)
// becomes a background event that calls the listener's procedure; the connection holds the
// client's further messages until that procedure's reply has come and gone out, so that it
// holds no more than one reply. One message is served at a time, and only while the run's
// waiting messages have room; the message of a client that has gone is dropped. A SIMPLE
// connection closes once its client has acknowledged its reply: what the system still holds can
// be lost. What the system does not take at once waits in the connection's queue, in memory or
// in a temporary file as the run's reply output placed it. A reply that cannot go, as the client
// reset the connection or took nothing of it for the stall limit, ends the connection and is
// written to the run's log; so does one whose client fails the reply output's taking rule,
// judged from the start of each reply, which is ended with a reset. A reply whose client has
// acknowledged every byte of it has gone, whether or not the client has closed since. At the
// run's end the connection takes no further message and closes once its client has acknowledged
// what it was sent, as long as it keeps to the taking rule. A reply still going out when the
// connection is closed from this side (a stop of the run) is judged as the socket closes: one
// its client has not acknowledged whole by then is written to the log as any other.
class ListenerConnectionTask : public IpConnectionTask {
public:
    ListenerConnectionTask(std::shared_ptr<const ListenerSettings> settings,
                           std::shared_ptr<ListenerConnections> connections);

protected:
    bool OnConnectionStart() override;
    void OnTaskEnd() override;
    void OnSocketClosing() override;
    void OnMessage(std::unique_ptr<IpConnectionData> message) override;
    void OnCommand(std::int64_t command) override;
    void OnSent() override;
    void OnAcknowledged() override;

private:
    void HandOver();
    void SendReply(std::unique_ptr<IpConnectionData> reply, const IpOutputPlacement& placement);
    void Finish();
    void CloseWhenAcknowledged();
    // As the connection ends: the reply under way, if any, did not reach its client whole.
    bool IsReplyLost() const;
    // Why a reply did not go: the socket's failure, else why the connection was closed.
    const char* UnsentReason() const;
    void ReportUnsentReply(const char* reason);

    std::shared_ptr<const ListenerSettings> settings;
    std::shared_ptr<ListenerConnections> connections;
    // A message received and not handed to the script yet, as it waits for room.
    std::unique_ptr<IpConnectionData> received;
    std::shared_ptr<ReplyChannel> waitingReply;
    // The reply being sent, told once it has gone to the system.
    std::shared_ptr<ReplyChannel> sendingReply;
    // What was sent has gone to the system and the connection closes once the client has
    // acknowledged it; until then it is not sent.
    bool awaitingAcknowledgement = false;
    // A reply has gone to the system on a connection that stays for the client's next message;
    // until the client has acknowledged it, a broken connection has lost it (a client that has
    // closed answers it with a reset).
    bool replyUnacknowledged = false;
    // The run has ended: the connection closes once its reply has gone out.
    bool finishing = false;
    // The connection ended from this side with its reply still going out: whether it arrived
    // whole is known only as the socket closes.
    bool replyOutAsItEnded = false;
};
