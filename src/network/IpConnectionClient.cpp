/*
 * Runs the calling end of one connection. Connect sets up the coders and labels, after which the
 * socket reports by thread messages that the caller passes to Translate and gets back as events.
 * Messages are taken one per data notification, so the thread's loop must keep running. The simple
 * mode is read at Connect and again at every send and receive, so it has to be chosen before
 * connecting and left alone afterwards.
 */
#include "network/IpConnectionClient.h"

#include "network/IpNotifyTarget.h"
#include "platform/tasking/MessageLoop.h"

namespace {

constexpr int kBlockSize = 4096;
const TextString kServerClosed = "Server closed network connection";

}  // namespace

// Translate compares against the id stored here, while a socket keeps reporting under the id that
// Connect passed on, so a change between the two calls makes Translate answer null.
void IpConnectionClient::SetNotify(platform::WindowHandle newWindow, std::uint32_t messageId) {
    window = newWindow;
    this->messageId = messageId;
}

void IpConnectionClient::Connect(const char* host, int port, int32_t codingKey) {
    // The old socket goes first: its hooks may still be using the old coders.
    connection.Close();
    // The connection holds bare pointers, so it must drop them before the resets destroy the
    // objects.
    connection.SetCoders(nullptr, nullptr);
    coder.reset();
    decoder.reset();
    connection.RestartLabelCheck();
    if (codingKey != 0) {
        coder = std::make_unique<LineScrambler>(codingKey, 0);
        decoder = std::make_unique<LineScrambler>(codingKey, 0);
        connection.SetCoders(coder.get(), decoder.get());
    }
    // IpConnectionTask::Prepare sets the mirror image of these two labels, so both ends must
    // change together.
    connection.SetSendLabel(!simpleMode, IpCodedConnection::kClientLabel);
    connection.SetCheckLabel(!simpleMode, IpCodedConnection::kServerLabel);
    connection.Connect(host, port, messageId, 0, kBlockSize);
}

void IpConnectionClient::Send(std::unique_ptr<IpConnectionData> message) {
    connection.SendData(std::move(message), simpleMode);
}

void IpConnectionClient::SendClosedown() {
    auto message = std::make_unique<IpConnectionData>();
    message->AddClosedown();
    Send(std::move(message));
}

std::unique_ptr<IpConnectionNotification> IpConnectionClient::Translate(
    const platform::Message& message) {
    if (message.message != messageId) {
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
                                                              connection.GetErrorText());
        case IpNotifyTarget::kPartnerClosed:
            return std::make_unique<IpConnectionNotification>(IpConnectionNotification::kEnded,
                                                              kServerClosed);
        default:
            return nullptr;
    }
}

std::unique_ptr<IpConnectionNotification> IpConnectionClient::ReceiveEvent(
    const platform::Message& message) {
    // Null means that no complete message is left, which ends the chain of self-posted
    // notifications: three waiting messages give three events, and the fourth round gives null.
    std::unique_ptr<IpConnectionData> received = connection.ReceiveData(simpleMode);
    if (!received) {
        return nullptr;
    }
    // Nothing is posted after a closedown, so the chain stops here. A later kPartnerClosed still
    // gives a second kEnded event.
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
