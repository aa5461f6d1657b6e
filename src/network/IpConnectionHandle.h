#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "foundation/TextString.h"
#include "network/IpConnectionData.h"
#include "platform/tasking/Message.h"

class IpSocketEntry;

// The caller's side of a connection: its socket lives on the loop of the thread that connects,
// which must run that loop for the connection to go on (the socket's events and the rest of a
// send that could not go at once come there), and the socket's notifications come to that
// thread. Every call belongs to that thread; the four hooks run on it during the calls and the
// socket's events.
//
// A subclass that overrides a hook calls DestroyEntry first thing in its destructor, so that
// the socket has let go of the hooks before the subclass's part is gone.
class IpConnectionHandle {
public:
    IpConnectionHandle();
    virtual ~IpConnectionHandle();
    IpConnectionHandle(const IpConnectionHandle&) = delete;
    IpConnectionHandle& operator=(const IpConnectionHandle&) = delete;

    virtual bool CodeData(const char* bytes, int length, const char*& out, int& outLength);
    virtual bool DecodeData(const char* bytes, int length, const char*& out, int& outLength);
    virtual void GetLabel(TextString& label);
    virtual bool ValidateLabel(TextString& received);

    // Returns at once; the outcome comes as notifications.
    void Connect(const char* host, int port, std::uint32_t messageId, platform::WindowHandle window,
                 int blockSize);
    // Returns when the socket has queued the message and sent what it could.
    void SendData(std::unique_ptr<IpConnectionData> message, bool textMode);
    std::unique_ptr<IpConnectionData> ReceiveData(bool textMode);
    void Close();
    const TextString& GetErrorText() const;
    bool IsConnected() const;
    // See IpSimpleConnectionSocket::LastTakingSign; none without a socket.
    std::chrono::steady_clock::time_point LastTakingSign();

protected:
    // Destroys the socket, closing it.
    void DestroyEntry();

private:
    std::unique_ptr<IpSocketEntry> entry;
    TextString noErrorText;
};
