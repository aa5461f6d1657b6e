#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "foundation/LineScrambler.h"
#include "network/IpCodedConnection.h"
#include "network/IpConnectionNotification.h"
#include "platform/tasking/Message.h"

// The calling end of a conversation: connects to a server and turns the socket's
// notifications, which come to the thread that called Connect, into events.
class IpConnectionClient {
public:
    static constexpr std::uint32_t kDefaultMessageId = 5555;

    IpConnectionClient() = default;
    IpConnectionClient(const IpConnectionClient&) = delete;
    IpConnectionClient& operator=(const IpConnectionClient&) = delete;

    // No labels, and CR LF text lines for every send and receive.
    void SetSimpleMode() { simpleMode = true; }
    // The window is kept, but notifications always come as thread messages.
    void SetNotify(platform::WindowHandle window, std::uint32_t messageId);
    // A coding key of 0 gives a plain stream. Returns at once.
    void Connect(const char* host, int port, int32_t codingKey);
    void Send(std::unique_ptr<IpConnectionData> message);
    void SendClosedown();
    // The event for one of the client's notifications, or null. After a message event the
    // client posts itself another data notification, so that every complete message is
    // taken, each with a loop round of its own.
    std::unique_ptr<IpConnectionNotification> Translate(const platform::Message& message);
    bool IsConnected() const { return connection.IsConnected(); }
    // See IpSimpleConnectionSocket::LastTakingSign.
    std::chrono::steady_clock::time_point LastServerTakingSign() {
        return connection.LastTakingSign();
    }
    void Close() { connection.Close(); }

private:
    std::unique_ptr<IpConnectionNotification> ReceiveEvent(const platform::Message& message);

    // Declared before the connection, which must let go of them first.
    std::unique_ptr<LineScrambler> coder;
    std::unique_ptr<LineScrambler> decoder;
    IpCodedConnection connection;
    bool simpleMode = false;
    platform::WindowHandle window = 0;
    std::uint32_t messageId = kDefaultMessageId;
};
