#pragma once

#include <cstdint>
#include <memory>

#include "foundation/LineScrambler.h"
#include "foundation/MultiTaskingUserTask.h"
#include "foundation/TextString.h"
#include "network/IpCodedConnection.h"
#include "network/IpConnectionCount.h"

class IpServerEntry;

// The serving end of one accepted connection, on a task of its own: accepts the connection,
// takes every complete message that arrives and hands it to the subclass.
class IpConnectionTask : public MultiTaskingUserTask {
public:
    // The message id of the socket's notifications on the task's thread.
    static constexpr std::uint32_t kNotifyMessage = platform::WM_USER;

    IpConnectionTask() = default;
    ~IpConnectionTask() override;

    // Called by the listener task before the start: the server to accept from, the mode, the
    // coding key (0: plain) with the server's labels unless in simple mode, and the listener's
    // count of connections, in which the task counts itself until its end.
    void Prepare(IpServerEntry* server, bool simple, int32_t codingKey,
                 std::shared_ptr<IpConnectionCount> count);

    // Sends in the task's mode; no message: nothing.
    void Send(std::unique_ptr<IpConnectionData> message);
    // Ends the task's loop; the reason is not kept.
    void Close(const char* reason);

    const TextString& GetPeerAddress() const { return peerAddress; }
    int GetPeerPort() const { return peerPort; }

protected:
    virtual bool OnConnectionStart();
    virtual void OnTaskEnd();
    virtual bool HandleThreadMessage(const platform::Message& message);
    virtual bool OnConnected();
    virtual bool OnClientClosedown();
    virtual void OnDisconnect();
    virtual void OnMessage(std::unique_ptr<IpConnectionData> message) = 0;

    bool FilterMessage(const platform::Message& message) override;
    bool StartTask() override;
    void EndTask() override;

    IpCodedConnection& Connection() { return connection; }

private:
    void OnSocketNotification(int32_t code);
    void ReceiveAll();

    // Declared before the connection, which must let go of them first.
    std::unique_ptr<LineScrambler> coder;
    std::unique_ptr<LineScrambler> decoder;
    IpCodedConnection connection;
    IpServerEntry* server = nullptr;
    bool simpleMode = false;
    TextString peerAddress;
    int peerPort = 0;
    bool closing = false;
    std::shared_ptr<IpConnectionCount> connectionCount;
};
