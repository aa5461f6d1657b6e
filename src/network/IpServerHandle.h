#pragma once

#include <cstdint>
#include <memory>

#include "foundation/MultiTaskingEvent.h"
#include "foundation/TextString.h"
#include "network/IpConnectionCount.h"

class IpNetworkTask;
class IpServerEntry;

// The caller's side of a listening socket on the network task. Its notifications (5 listening,
// 6 a connection waiting, 3 error) come to the thread that called Listen. Destroying the handle
// waits until the socket is closed, so that its port is free again at once.
class IpServerHandle {
public:
    IpServerHandle();
    virtual ~IpServerHandle();
    IpServerHandle(const IpServerHandle&) = delete;
    IpServerHandle& operator=(const IpServerHandle&) = delete;

    // Returns at once. The server closes a new connection at once when the count has no room
    // for it besides the ones waiting to be accepted.
    void Listen(const char* bindAddress, int port, std::uint32_t messageId, std::uint32_t window,
                std::shared_ptr<IpConnectionCount> count);
    const TextString& GetErrorText();
    // Closes the connection that has waited longest to be accepted; returns at once.
    void RefuseWaitingConnection();
    IpServerEntry* GetEntry() const { return entry; }

private:
    friend class IpNetworkTask;

    MultiTaskingEvent creationEvent;
    MultiTaskingEvent errorEvent;
    MultiTaskingEvent destroyEvent;
    IpServerEntry* entry = nullptr;
    TextString errorText;
};
