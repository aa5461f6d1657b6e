/*
 * Runs a listening socket and queues the connections it accepts until the owner takes them. After
 * Start, an accept event leads to OnAccept, which asks the gate, accepts at most one connection,
 * checks it against the count and appends it to the queue; TakeWaitingConnection removes from the
 * head. Success and failure reach the owner as posted notifications.
 */
#include "network/IpSimpleConnectionServer.h"

#include <sys/socket.h>

#include "foundation/DebugTracer.h"
#include "network/GetIpErrorMessage.h"
#include "network/IpSimpleConnectionAsyncSocket.h"
#include "network/IpSimpleConnectionBase.h"
#include "platform/sockets/SocketError.h"

namespace {

constexpr const char* kName = "IpSimpleConnectionServer";
// The system's own limit for connections it completes before the server takes them: with a
// smaller one, a burst of clients beyond it waits a second or more for its connection request
// to be sent again.
constexpr int kBacklog = SOMAXCONN;

}  // namespace

IpSimpleConnectionServer::IpSimpleConnectionServer() {
    FRELK_TRACE(DebugTracer::kNetwork, kName, "IpSimpleConnectionServer() - start");
}

IpSimpleConnectionServer::~IpSimpleConnectionServer() {
    FRELK_TRACE(DebugTracer::kNetwork, kName, "~IpSimpleConnectionServer() - start, socket = %p",
                static_cast<void*>(socket.get()));
}

void IpSimpleConnectionServer::Start(const char* bindAddress, int port, std::uint32_t messageId,
                                     platform::WindowHandle window, platform::ThreadId notifyThread,
                                     std::shared_ptr<IpConnectionCount> count) {
    FRELK_TRACE(DebugTracer::kNetwork, kName, "Start(%s,%ld,%ld,%p,%ld) - start",
                bindAddress == nullptr ? "" : bindAddress, static_cast<long>(port),
                static_cast<long>(messageId), reinterpret_cast<void*>(std::uintptr_t{window}),
                static_cast<long>(notifyThread));
    // Must come before the first check, since every failure below is already reported through this
    // target.
    notify.Set(messageId, window, notifyThread);
    connections = std::move(count);
    // The assignment drops the listening socket of an earlier Start before Create binds the new
    // one.
    socket = std::make_unique<IpSimpleConnectionAsyncSocket>(this, nullptr);
    if (port < 0 || port > 65535) {
        ReportSocketError(platform::WSAEINVAL);
        return;
    }
    // Listen is tried only when Create succeeded, and either failure leaves its code in the
    // socket's last error. A null or empty bind address is passed as null.
    if (!socket->Create(static_cast<unsigned>(port),
                        bindAddress != nullptr && *bindAddress != 0 ? bindAddress : nullptr) ||
        !socket->Listen(kBacklog)) {
        ReportSocketError(socket->GetLastError());
        return;
    }
    errorText = "OK";
    notify.Post(IpNotifyTarget::kListening);
}

std::unique_ptr<IpSimpleConnectionBase> IpSimpleConnectionServer::TakeWaitingConnection() {
    // The cast holds because OnAccept puts nothing but IpSimpleConnectionBase holders into the
    // list; ownership moves to the caller.
    return std::unique_ptr<IpSimpleConnectionBase>(
        static_cast<IpSimpleConnectionBase*>(waiting.RemoveHead().release()));
}

void IpSimpleConnectionServer::OnAccept(int32_t error) {
    if (error != 0) {
        errorText = "The network subsystem has failed";
        notify.Post(IpNotifyTarget::kError);
        return;
    }
    // Unanswered, the event stays off until the next accept.
    if (acceptGate && !acceptGate()) {
        acceptHeld = true;
        return;
    }
    auto accepted = std::make_unique<IpSimpleConnectionAsyncSocket>(nullptr, nullptr);
    if (!socket->Accept(*accepted)) {
        // An event with no connection left to accept is no failure and goes unreported.
        if (socket->GetLastError() != platform::WSAEWOULDBLOCK) {
            ReportSocketError(socket->GetLastError());
        }
        return;
    }
    // Returning destroys the accepted socket. The new connection is not yet in the list here: with
    // 2 waiting, the count is asked about 2 besides this one.
    if (connections && !connections->HasRoom(waiting.GetCount())) {
        return;
    }
    waiting.AddTail(std::make_unique<IpSimpleConnectionBase>(std::move(accepted)));
    notify.Post(IpNotifyTarget::kConnectionWaiting);
}

void IpSimpleConnectionServer::ResumeAccepting() {
    if (acceptHeld) {
        // Cleared before the call, because OnAccept sets it again when the gate still refuses.
        acceptHeld = false;
        OnAccept(0);
    }
}

void IpSimpleConnectionServer::ReportSocketError(int32_t error) {
    // The text is set before the post, so that it is there when the owner handles the
    // notification.
    GetIpErrorMessage(errorText, error);
    notify.Post(IpNotifyTarget::kError);
}
