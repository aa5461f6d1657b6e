#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/TextString.h"
#include "network/IpConnectionData.h"
#include "platform/tasking/Message.h"

namespace platform {
class WaitObject;
}

// One question and answer with a LISTEN server, on the calling thread: connects, sends the
// message that the composer builds once the connection is up, and waits in a message loop of
// the calling thread for the reply, an error or the end of the connection. Without SIMPLE the
// conversation is labelled and coded with the messaging key, and ends with a Closedown.
class MessageConversation {
public:
    static constexpr int32_t kMessagingKey = 0x5D2B91E;
    static constexpr int kDefaultPort = 5500;
    // How long the connect and the reply are waited for without a byte from the server: a
    // connect that does not come through ends the wait with the socket's time-out text, a
    // server that took the connection and sends nothing for that long with "No answer from the
    // host in time". A reply that keeps coming is waited for to its end.
    static constexpr std::chrono::milliseconds kReplyWait{60000};

    // Fills the message to send; false ends the conversation with the error text, nothing sent.
    using Composer = std::function<bool(IpConnectionData& message, TextString& error)>;

    // The reply wait is kReplyWait but where a test shortens it.
    explicit MessageConversation(bool simple, std::chrono::milliseconds replyWait = kReplyWait)
        : simpleMode(simple), replyWait(replyWait) {}

    // "OK" and the reply, or the failure text and no reply (also when the thread's message
    // loop or its socket cannot be made, for example with no descriptor left).
    TextString Run(const char* host, int port, const Composer& compose,
                   std::unique_ptr<IpConnectionData>& reply);
    // Any thread: ends the conversation, also one that has not begun to run, with the text
    // of a closed connection.
    void Cancel();
    // A signalled stop (null: none) ends the lookup of the host's name as Cancel would; it must
    // outlive the runs.
    void SetStop(platform::WaitObject* signal) { stop = signal; }

private:
    // The address to connect to: with a stop, the host's name is looked up here beside it (0,
    // or the error, WSAEINTR when the stop came first); without, the socket looks it up.
    int32_t LookUpHost(const char* host, std::string& target) const;
    TextString Converse(const char* host, int port, const Composer& compose,
                        std::unique_ptr<IpConnectionData>& reply);

    bool simpleMode;
    std::chrono::milliseconds replyWait;
    platform::WaitObject* stop = nullptr;
    std::atomic<platform::ThreadId> runningThread{0};
    std::atomic<bool> cancelled{false};
};
