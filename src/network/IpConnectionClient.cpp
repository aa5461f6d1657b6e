#include "network/IpConnectionClient.h"

#include "network/IpNotifyTarget.h"
#include "platform/tasking/MessageLoop.h"

namespace {

constexpr int kBlockSize = 4096;
const TextString kServerClosed = "Server closed network connection";

}  // namespace

void IpConnectionClient::SetNotify(platform::WindowHandle window, std::uint32_t message_id) {
    window_ = window;
    message_id_ = message_id;
}

void IpConnectionClient::Connect(const char* host, int port, int32_t coding_key) {
    // The old socket goes first: its hooks may still be using the old coders.
    connection_.Close();
    connection_.SetCoders(nullptr, nullptr);
    coder_.reset();
    decoder_.reset();
    connection_.RestartLabelCheck();
    if (coding_key != 0) {
        coder_ = std::make_unique<LineScrambler>(coding_key, 0);
        decoder_ = std::make_unique<LineScrambler>(coding_key, 0);
        connection_.SetCoders(coder_.get(), decoder_.get());
    }
    connection_.SetSendLabel(!simple_mode_, IpCodedConnection::kClientLabel);
    connection_.SetCheckLabel(!simple_mode_, IpCodedConnection::kServerLabel);
    connection_.Connect(host, port, message_id_, 0, kBlockSize);
}

void IpConnectionClient::Send(std::unique_ptr<IpConnectionData> message) {
    if (message) {
        connection_.SendData(std::move(message), simple_mode_);
    }
}

void IpConnectionClient::SendClosedown() {
    auto message = std::make_unique<IpConnectionData>();
    message->AddClosedown();
    Send(std::move(message));
}

std::unique_ptr<IpConnectionNotification> IpConnectionClient::Translate(
    const platform::Message& message) {
    if (message.message != message_id_) {
        return nullptr;
    }
    switch (static_cast<int32_t>(message.wParam)) {
        case IpNotifyTarget::kConnected:
            return std::make_unique<IpConnectionNotification>(IpConnectionNotification::kConnected,
                                                              "OK");
        case IpNotifyTarget::kData:
            return ReceiveEvent(message);
        case IpNotifyTarget::kError:
            return std::make_unique<IpConnectionNotification>(IpConnectionNotification::kError,
                                                              connection_.GetErrorText());
        case IpNotifyTarget::kPartnerClosed:
            return std::make_unique<IpConnectionNotification>(IpConnectionNotification::kEnded,
                                                              kServerClosed);
        default:
            return nullptr;
    }
}

std::unique_ptr<IpConnectionNotification> IpConnectionClient::ReceiveEvent(
    const platform::Message& message) {
    std::unique_ptr<IpConnectionData> received = connection_.ReceiveData(simple_mode_);
    if (!received) {
        return nullptr;
    }
    if (received->IsClosedown()) {
        return std::make_unique<IpConnectionNotification>(IpConnectionNotification::kEnded,
                                                          kServerClosed);
    }
    // More messages may have come in the same read; they are taken in the next rounds.
    platform::MessageLoop::PostThreadMessage(platform::MessageLoop::CurrentThreadId(),
                                             message.message, message.wParam, message.lParam);
    return std::make_unique<IpConnectionNotification>(IpConnectionNotification::kMessage,
                                                      TextString(), std::move(received));
}
