#pragma once

#include <cstdint>
#include <memory>

#include "foundation/TextString.h"
#include "language/BackgroundEvents.h"
#include "network/IpConnectionData.h"

class ReplyChannel;

// What a LISTEN event brings its procedure: the received lines, the client's address, the
// listening port, and the open reply to the waiting client. A reply that is still open when
// the event ends, or when the event is dropped unserved, goes out empty, so that no client
// waits for ever.
class MessageEventData : public BackgroundEventData {
public:
    MessageEventData(std::unique_ptr<IpConnectionData> message, const TextString& client,
                     int32_t port, std::shared_ptr<ReplyChannel> channel);
    ~MessageEventData() override;

    void EndEvent() override { CloseReply(); }

    // The message (null once taken), with the client's address and the listening port.
    std::unique_ptr<IpConnectionData> TakeMessage(TextString& client, int32_t& port);
    bool IsReplyOpen() const { return replyOpen; }
    // Hands the lines to the client's connection, which sends them in the background, and
    // closes the reply: "OK", or "Client not connected" when the connection has ended
    // meanwhile. Waits only while the run's connections have more than their bound of replies
    // to send.
    TextString Reply(std::unique_ptr<IpConnectionData> lines);

private:
    void CloseReply();

    std::unique_ptr<IpConnectionData> message;
    TextString client;
    int32_t port;
    std::shared_ptr<ReplyChannel> channel;
    bool replyOpen = true;
};
