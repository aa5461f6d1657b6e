#pragma once

#include <cstdint>
#include <memory>

#include "foundation/MultiTaskingEvent.h"
#include "foundation/TextString.h"
#include "network/IpConnectionData.h"
#include "platform/tasking/Message.h"

class IpNetworkTask;
class IpSocketEntry;

// The caller's side of a connection whose socket lives on the network task. Each operation is
// a request to that task; the socket's notifications come to the thread that connected or
// accepted. The four hooks run on the network task's thread and must not issue requests.
//
// A subclass that overrides a hook calls DestroyEntry first thing in its destructor, so that
// the network task has let go of the hooks before the subclass's part is gone.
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
    const TextString& GetErrorText();
    bool IsConnected() const;

protected:
    // Has the network task destroy the socket entry, and waits until it has.
    void DestroyEntry();

private:
    friend class IpNetworkTask;

    void Request(std::uint64_t command, MultiTaskingEvent& done);

    MultiTaskingEvent creationEvent;
    MultiTaskingEvent errorEvent;
    MultiTaskingEvent receiveEvent;
    MultiTaskingEvent closeEvent;
    MultiTaskingEvent destroyEvent;
    IpSocketEntry* entry = nullptr;
    TextString errorText;
    std::unique_ptr<IpConnectionData> received;
    bool receiveTextMode = false;
};
