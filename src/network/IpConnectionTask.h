#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/LineScrambler.h"
#include "foundation/LinkedList.h"
#include "foundation/TextString.h"
#include "network/IpCodedSocket.h"
#include "network/IpConnectionCount.h"
#include "platform/tasking/Message.h"

class IpSimpleConnectionServer;

// The serving end of one accepted connection: takes every complete message that arrives and
// hands it to the subclass. It is served on its listener task's event loop together with the
// listener's other connections, so every hook runs on that thread and must return promptly.
// Other threads reach a connection by its address (PostCommand), which stays safe to use after
// the connection has ended, or by PostItem while they know it to live.
class IpConnectionTask {
public:
    // On the listener task's thread: socket notifications (wParam: the code, lParam: the
    // connection's id) and commands (wParam: the id, lParam: the command).
    static constexpr std::uint32_t kNotifyMessage = platform::WM_USER + 1;
    static constexpr std::uint32_t kCommandMessage = platform::WM_USER + 2;
    // The commands of every connection; a subclass numbers its own from kFirstOwnCommand.
    static constexpr std::int64_t kCloseCommand = 1;
    static constexpr std::int64_t kItemsCommand = 2;
    static constexpr std::int64_t kFirstOwnCommand = 100;

    // Where a connection is served: its listener task's thread, and its id, which no other
    // connection of the process has.
    struct Address {
        platform::ThreadId thread = 0;
        std::uint64_t id = 0;
    };

    IpConnectionTask() = default;
    virtual ~IpConnectionTask();
    IpConnectionTask(const IpConnectionTask&) = delete;
    IpConnectionTask& operator=(const IpConnectionTask&) = delete;

    // Any thread: false when the connection's loop is gone. A connection that has ended
    // meanwhile never sees the command.
    static bool PostCommand(const Address& address, std::int64_t command);

    // Called by the listener task before the start: the mode, the coding key (0: plain) with
    // the server's labels unless in simple mode, the listener's count of connections, in which
    // the task counts itself until its end, and the thread that serves it.
    void Prepare(bool simpleMode, int32_t codingKey, std::shared_ptr<IpConnectionCount> count,
                 platform::ThreadId thread);
    // Accepts the connection that has waited longest at the server; false when the start hook
    // refused it (it is left waiting).
    bool Start(IpSimpleConnectionServer& server);
    void HandleNotification(int32_t code);
    void HandleCommand(std::int64_t command);
    // Closed: the listener task ends the connection once the hook that closed it returns.
    bool IsClosing() const { return closing; }
    // Runs the end hook, then closes the socket once what waits to be sent has gone out (or
    // cannot go: an error, or the partner taking nothing for the stall limit). False while
    // that is still under way; the listener task calls again after each notification.
    bool End();
    // The same at once, as the listener task ends: what still waits to be sent is cut.
    void EndNow();

    // Sends in the task's mode; no message: nothing (the socket drops it).
    void Send(std::unique_ptr<IpConnectionData> message);
    // The same, with what the system does not take at once waiting as the placement says.
    void Send(std::unique_ptr<IpConnectionData> message, const IpOutputPlacement& placement);
    // Ends the connection (OnDisconnect follows); the first reason is kept (GetCloseReason). A
    // partner that closes its side ends the connection too.
    void Close(const char* reason);
    // Ends the connection as Close does, at once and with a reset, which tells the partner that
    // what it got is cut: what waits to be sent is dropped. The reason becomes the socket's
    // error text.
    void CloseWithReset(const char* reason);
    // Any thread, while the task is known to live: queues the item for ProcessItem on the
    // task's thread. False when the task's loop is gone (the item is then dropped).
    bool PostItem(std::unique_ptr<ListItem> item);

    const Address& GetAddress() const { return address; }
    const TextString& GetPeerAddress() const { return peerAddress; }
    int GetPeerPort() const { return peerPort; }

protected:
    virtual bool OnConnectionStart();
    virtual void OnTaskEnd();
    // After OnTaskEnd and the wait for what was still to be sent, just before the socket
    // closes: whatever was sent and not acknowledged by now may never arrive.
    virtual void OnSocketClosing();
    virtual bool OnConnected();
    virtual bool OnClientClosedown();
    virtual void OnDisconnect();
    virtual void OnMessage(std::unique_ptr<IpConnectionData> message) = 0;
    // Called for each posted item, which is deleted afterwards.
    virtual void ProcessItem(ListItem* item);
    // A command of the subclass's own.
    virtual void OnCommand(std::int64_t command);
    // Everything sent before the last NotifyWhenSent has gone to the system.
    virtual void OnSent();
    // Everything sent before the last NotifyWhenAcknowledged has been acknowledged.
    virtual void OnAcknowledged();

    // OnSent follows once what has been sent so far has gone out.
    void NotifyWhenSent() { socket.NotifyWhenSent(); }
    // OnAcknowledged follows once what has been sent so far has gone out and the partner has
    // acknowledged it.
    void NotifyWhenAcknowledged() { socket.NotifyWhenAcknowledged(); }
    // See IpSimpleConnectionSocket::SetOutputBudget; in OnConnectionStart.
    void SetOutputBudget(std::shared_ptr<IpOutputBudget> budget) {
        socket.SetOutputBudget(std::move(budget));
    }
    // See IpSimpleConnectionSocket::MeasureTakingFrom and RequireTakingRate.
    void MeasureTakingFrom() { socket.MeasureTakingFrom(); }
    void RequireTakingRate(const TakingRate::Rule& rule) { socket.RequireTakingRate(rule); }
    // See IpSimpleConnectionSocket::IsPartnerGone.
    bool IsPartnerGone() const { return socket.IsPartnerGone(); }
    bool HasUnsentOutput() const { return socket.GetUnsentBytes() > 0; }
    // False once the connection has broken (a reset, an error, a partner that took nothing for
    // the stall limit) or has been closed.
    bool IsConnected() const { return socket.IsConnected(); }
    // Everything sent has gone to the system, on a connection that still stands.
    bool HasSentEverything() const { return socket.IsConnected() && !HasUnsentOutput(); }
    // And the partner has acknowledged it.
    bool HasEverythingAcknowledged() const {
        return socket.IsConnected() && socket.IsEverythingAcknowledged();
    }
    // See IpSimpleConnectionSocket::HasPartnerAcknowledgedEverything: also after the end.
    bool HasPartnerAcknowledgedEverything() const {
        return socket.HasPartnerAcknowledgedEverything();
    }
    // Why the socket failed or ended, as the socket tells it; empty when it has not.
    const TextString& GetSocketErrorText() const { return socket.GetErrorText(); }
    // Why the connection was closed; empty while it has not been.
    const TextString& GetCloseReason() const { return closeReason; }

    // While held, received messages wait (the socket stops reading at its bound); releasing
    // hands over the ones that came meanwhile.
    void HoldMessages() { held = true; }
    void ReleaseMessages();

private:
    void ReceiveAll();
    void ProcessQueuedItems();
    void RunEndHook();
    void CloseSocket();

    // Declared before the socket, which must let go of them first.
    std::unique_ptr<LineScrambler> coder;
    std::unique_ptr<LineScrambler> decoder;
    IpCodedSocket socket;
    Address address;
    bool simpleMode = false;
    TextString peerAddress;
    int peerPort = 0;
    bool closing = false;
    TextString closeReason;
    bool held = false;
    // The partner closed while messages were held; told once they are released.
    bool partnerClosedWhileHeld = false;
    bool ended = false;
    // Ended with output still to send; over once it has gone out or cannot.
    bool lingering = false;
    bool lingerOver = false;
    bool socketClosed = false;
    std::shared_ptr<IpConnectionCount> connectionCount;
    std::mutex itemsLock;
    LinkedList items;
};
