#include "network/IpSimpleConnectionServer.h"

#include "foundation/DebugTracer.h"
#include "network/GetIpErrorMessage.h"
#include "network/IpSimpleConnectionAsyncSocket.h"
#include "network/IpSimpleConnectionBase.h"
#include "platform/sockets/SocketError.h"

namespace {

constexpr const char* kName = "IpSimpleConnectionServer";
constexpr int kBacklog = 5;

}  // namespace

IpSimpleConnectionServer::IpSimpleConnectionServer() {
    FRELK_TRACE(DebugTracer::kNetwork, kName, "IpSimpleConnectionServer() - start");
    notify.SetParameter(reinterpret_cast<std::int64_t>(this));
}

IpSimpleConnectionServer::~IpSimpleConnectionServer() {
    FRELK_TRACE(DebugTracer::kNetwork, kName, "~IpSimpleConnectionServer() - start, socket = %p",
                static_cast<void*>(socket.get()));
}

void IpSimpleConnectionServer::Start(const char* bind_address, int port, std::uint32_t message_id,
                                     platform::WindowHandle window,
                                     platform::ThreadId notify_thread,
                                     std::shared_ptr<IpConnectionCount> count) {
    FRELK_TRACE(DebugTracer::kNetwork, kName, "Start(%s,%ld,%ld,%p,%ld) - start",
                bind_address == nullptr ? "" : bind_address, static_cast<long>(port),
                static_cast<long>(message_id), reinterpret_cast<void*>(std::uintptr_t{window}),
                static_cast<long>(notify_thread));
    errorText.Clear();
    socket.reset();
    notify.Set(message_id, window, notify_thread);
    connections = std::move(count);
    socket = std::make_unique<IpSimpleConnectionAsyncSocket>(this, nullptr);
    if (port < 0 || port > 65535) {
        ReportSocketError(platform::WSAEINVAL);
        return;
    }
    if (!socket->Create(static_cast<unsigned>(port),
                        bind_address != nullptr && *bind_address != 0 ? bind_address : nullptr) ||
        !socket->Listen(kBacklog)) {
        ReportSocketError(socket->GetLastError());
        return;
    }
    errorText = "OK";
    notify.Post(IpNotifyTarget::kListening);
}

std::unique_ptr<IpSimpleConnectionBase> IpSimpleConnectionServer::TakeWaitingConnection() {
    return std::unique_ptr<IpSimpleConnectionBase>(
        static_cast<IpSimpleConnectionBase*>(waiting.RemoveHead().release()));
}

void IpSimpleConnectionServer::OnAccept(int32_t error) {
    if (error != 0) {
        errorText = "The network subsystem has failed";
        notify.Post(IpNotifyTarget::kError);
        return;
    }
    auto accepted = std::make_unique<IpSimpleConnectionAsyncSocket>(nullptr, nullptr);
    if (!socket->Accept(*accepted)) {
        if (socket->GetLastError() != platform::WSAEWOULDBLOCK) {
            ReportSocketError(socket->GetLastError());
        }
        return;
    }
    if (connections && !connections->HasRoom(waiting.GetCount())) {
        return;
    }
    waiting.AddTail(std::make_unique<IpSimpleConnectionBase>(std::move(accepted)));
    notify.Post(IpNotifyTarget::kConnectionWaiting);
}

void IpSimpleConnectionServer::ReportSocketError(int32_t error) {
    GetIpErrorMessage(errorText, error);
    notify.Post(IpNotifyTarget::kError);
}
