#pragma once

#include <cstdint>
#include <memory>

#include "foundation/TextString.h"
#include "language/BackgroundEvents.h"
#include "network/IpConnectionData.h"

class ReplyChannel;
class WaitingMessages;

// What a LISTEN event brings its procedure: the received lines, the client's address, the
// listening port, and the open reply to the waiting client. A reply that is still open when
// the event ends, or when the event is dropped unserved, goes out empty, so that no client
// waits for ever. The message counts among the run's waiting messages until the script takes
// it or it is dropped; one whose client has gone by then is dropped.
class MessageEventData : public BackgroundEventData {
public:
    MessageEventData(std::unique_ptr<IpConnectionData> message, const TextString& client,
                     int32_t port, std::shared_ptr<ReplyChannel> channel,
                     std::shared_ptr<WaitingMessages> waiting);
    ~MessageEventData() override;

    void EndEvent() override { CloseReply(); }
    bool IsStillWanted() override;

    // The message (null once taken), with the client's address and the listening port.
    std::unique_ptr<IpConnectionData> TakeMessage(TextString& client, int32_t& port);
    bool IsReplyOpen() const { return replyOpen; }
    // Hands the lines to the client's connection, which sends them in the background, and
    // closes the reply: "OK", or "Client not connected" when the connection has ended
    // meanwhile. Waits only while the run's replies have room for it neither in memory nor on
    // disk.
    TextString Reply(std::unique_ptr<IpConnectionData> lines);

private:
    void CloseReply();

    std::unique_ptr<IpConnectionData> message;
    TextString client;
    int32_t port;
    std::shared_ptr<ReplyChannel> channel;
    std::shared_ptr<WaitingMessages> waiting;
    bool taken = false;
    bool replyOpen = true;
};
