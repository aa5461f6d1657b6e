#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/LinkedList.h"
#include "foundation/TextString.h"
#include "network/IpConnectionCount.h"
#include "network/IpNotifyTarget.h"
#include "platform/tasking/Message.h"

class IpSimpleConnectionAsyncSocket;
class IpSimpleConnectionBase;

// A listening socket with the connections that wait to be accepted, oldest first. Reports
// listening (5), a waiting connection (6) and errors (3) to its owner.
class IpSimpleConnectionServer {
public:
    IpSimpleConnectionServer();
    virtual ~IpSimpleConnectionServer();
    IpSimpleConnectionServer(const IpSimpleConnectionServer&) = delete;
    IpSimpleConnectionServer& operator=(const IpSimpleConnectionServer&) = delete;

    // An empty bind address listens on every address. A second Start replaces the listening
    // socket. A connection for which the count has no room, besides the ones waiting, is closed
    // at once.
    void Start(const char* bindAddress, int port, std::uint32_t messageId,
               platform::WindowHandle window, platform::ThreadId notifyThread,
               std::shared_ptr<IpConnectionCount> count);
    std::unique_ptr<IpSimpleConnectionBase> TakeWaitingConnection();
    // Asked before each accept: false holds the accepting until ResumeAccepting (the
    // connections wait in the system's backlog meanwhile).
    void SetAcceptGate(std::function<bool()> gate) { acceptGate = std::move(gate); }
    void ResumeAccepting();

    const TextString& GetErrorText() const { return errorText; }

    void OnAccept(int32_t error);

private:
    void ReportSocketError(int32_t error);

    TextString errorText;
    std::unique_ptr<IpSimpleConnectionAsyncSocket> socket;
    IpNotifyTarget notify;
    LinkedList waiting;
    std::shared_ptr<IpConnectionCount> connections;
    std::function<bool()> acceptGate;
    // A connection waits to be accepted while the gate holds the accepting.
    bool acceptHeld = false;
};
