/*
 * Ties one received message to its reply channel and to the count of waiting messages. Two flags,
 * taken and replyOpen, let the count be released once and the reply be given once, whichever of
 * the script, the end of the event or the destructor comes first.
 */
#include "network/statements/MessageEventData.h"

#include "network/statements/ReplyChannel.h"
#include "network/statements/WaitingMessages.h"

MessageEventData::MessageEventData(std::unique_ptr<IpConnectionData> message,
                                   const TextString& client, int32_t port,
                                   std::shared_ptr<ReplyChannel> channel,
                                   std::shared_ptr<WaitingMessages> waiting)
    : message(std::move(message)),
      client(client),
      port(port),
      channel(std::move(channel)),
      waiting(std::move(waiting)) {}

MessageEventData::~MessageEventData() {
    CloseReply();
    if (!taken) {
        waiting->Release();
    }
}

bool MessageEventData::IsStillWanted() {
    if (!taken) {
        taken = true;
        waiting->Release();
    }
    if (channel->IsCancelled()) {
        waiting->CountDropped();
        return false;
    }
    return true;
}

std::unique_ptr<IpConnectionData> MessageEventData::TakeMessage(TextString& clientOut,
                                                                int32_t& portOut) {
    // Address and port are filled in even when the message was taken before and null is returned.
    clientOut = client;
    portOut = port;
    return std::move(message);
}

TextString MessageEventData::Reply(std::unique_ptr<IpConnectionData> lines) {
    // Closed before the attempt, so a failed reply is not followed by an empty one from
    // CloseReply.
    replyOpen = false;
    return channel->Reply(std::move(lines)) ? TextString("OK")
                                            : TextString(ReplyChannel::kNotConnected);
}

void MessageEventData::CloseReply() {
    if (replyOpen) {
        replyOpen = false;
        // A null reply counts 0 bytes, so this never waits for room.
        channel->Reply(nullptr);
    }
}
