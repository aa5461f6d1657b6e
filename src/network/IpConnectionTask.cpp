#include "network/IpConnectionTask.h"

#include "network/IpNotifyTarget.h"

namespace {

constexpr int kBlockSize = 4096;

}  // namespace

IpConnectionTask::~IpConnectionTask() {
    if (connectionCount) {
        connectionCount->RemoveTask();
    }
}

void IpConnectionTask::Prepare(IpServerEntry* serverEntry, bool simple, int32_t codingKey,
                               std::shared_ptr<IpConnectionCount> count) {
    connectionCount = std::move(count);
    connectionCount->AddTask();
    server = serverEntry;
    simpleMode = simple;
    if (codingKey != 0) {
        coder = std::make_unique<LineScrambler>(codingKey, 0);
        decoder = std::make_unique<LineScrambler>(codingKey, 0);
        connection.SetCoders(coder.get(), decoder.get());
    }
    connection.SetSendLabel(!simple, IpCodedConnection::kServerLabel);
    connection.SetCheckLabel(!simple, IpCodedConnection::kClientLabel);
}

void IpConnectionTask::Send(std::unique_ptr<IpConnectionData> message) {
    if (message) {
        connection.SendData(std::move(message), simpleMode);
    }
}

void IpConnectionTask::Close(const char*) {
    if (closing) {
        return;
    }
    OnDisconnect();
    closing = true;
    PostThreadMessage(platform::WM_QUIT, 0, 0);
}

bool IpConnectionTask::OnConnectionStart() {
    return true;
}

void IpConnectionTask::OnTaskEnd() {}

bool IpConnectionTask::HandleThreadMessage(const platform::Message&) {
    return false;
}

bool IpConnectionTask::OnConnected() {
    return true;
}

bool IpConnectionTask::OnClientClosedown() {
    return true;
}

void IpConnectionTask::OnDisconnect() {}

bool IpConnectionTask::FilterMessage(const platform::Message& message) {
    if (message.message == kNotifyMessage && message.wParam >= IpNotifyTarget::kConnected &&
        message.wParam <= IpNotifyTarget::kPartnerClosed) {
        OnSocketNotification(static_cast<int32_t>(message.wParam));
        return false;
    }
    return !HandleThreadMessage(message);
}

bool IpConnectionTask::StartTask() {
    if (!OnConnectionStart()) {
        return false;
    }
    connection.Accept(server, kNotifyMessage, 0, kBlockSize);
    return true;
}

void IpConnectionTask::EndTask() {
    OnTaskEnd();
}

void IpConnectionTask::OnSocketNotification(int32_t code) {
    switch (code) {
        case IpNotifyTarget::kConnected:
            connection.GetPeerName(peerAddress, peerPort);
            if (!OnConnected()) {
                Close("Connection refused");
            }
            break;
        case IpNotifyTarget::kData:
            ReceiveAll();
            break;
        case IpNotifyTarget::kError:
            Close(connection.GetErrorText());
            break;
        default:
            OnDisconnect();
            break;
    }
}

void IpConnectionTask::ReceiveAll() {
    while (!closing) {
        std::unique_ptr<IpConnectionData> message = connection.ReceiveData(simpleMode);
        if (!message) {
            return;
        }
        if (message->IsClosedown()) {
            if (OnClientClosedown()) {
                Close("Closedown received");
                return;
            }
            continue;
        }
        OnMessage(std::move(message));
    }
}
