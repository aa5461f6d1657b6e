#include "network/IpSimpleConnectionSocket.h"

#include "foundation/DebugTracer.h"
#include "network/GetIpErrorMessage.h"
#include "network/IpSimpleConnectionAsyncSocket.h"
#include "network/IpSimpleConnectionBase.h"
#include "network/IpSimpleConnectionServer.h"
#include "platform/sockets/SocketError.h"

namespace {

constexpr const char* kName = "IpSimpleConnectionSocket";

}  // namespace

IpSimpleConnectionSocket::IpSimpleConnectionSocket() {
    FRELK_TRACE(DebugTracer::kNetwork, kName, "IpSimpleConnectionSocket() - start");
    notify_.SetParameter(reinterpret_cast<std::int64_t>(this));
}

IpSimpleConnectionSocket::~IpSimpleConnectionSocket() {
    FRELK_TRACE(DebugTracer::kNetwork, kName, "~IpSimpleConnectionSocket() - start");
}

void IpSimpleConnectionSocket::Connect(const char* host, int port, std::uint32_t message_id,
                                       platform::WindowHandle window, int block_size,
                                       platform::ThreadId notify_thread) {
    StartAfresh(message_id, window, block_size, notify_thread);
    socket_ = std::make_unique<IpSimpleConnectionAsyncSocket>(nullptr, this);
    output_.Reset(socket_.get(), block_size);
    if (!socket_->Create()) {
        ReportSocketError(socket_->GetLastError());
        return;
    }
    if (port <= 0 || port > 65535) {
        ReportSocketError(platform::WSAEINVAL);
        return;
    }
    if (socket_->Connect(host, static_cast<unsigned>(port))) {
        connected_.store(true, std::memory_order_release);
        notify_.Post(IpNotifyTarget::kConnected);
    } else if (socket_->GetLastError() != platform::WSAEWOULDBLOCK) {
        ReportSocketError(socket_->GetLastError());
    }
}

void IpSimpleConnectionSocket::Accept(IpSimpleConnectionServer& server, std::uint32_t message_id,
                                      platform::WindowHandle window, int block_size,
                                      platform::ThreadId notify_thread) {
    StartAfresh(message_id, window, block_size, notify_thread);
    std::unique_ptr<IpSimpleConnectionBase> waiting = server.TakeWaitingConnection();
    if (!waiting) {
        Report("No connection waiting to be accepted", IpNotifyTarget::kError);
        return;
    }
    socket_ = waiting->TakeSocket();
    output_.Reset(socket_.get(), block_size);
    connected_.store(true, std::memory_order_release);
    bool data_arrived = socket_->HasDataArrived();
    socket_->Attach(this);
    notify_.Post(IpNotifyTarget::kConnected);
    if (data_arrived) {
        notify_.Post(IpNotifyTarget::kData);
    }
}

void IpSimpleConnectionSocket::Close() {
    Flush();
    DropSocket();
    output_.Reset(nullptr, 0);
    connected_.store(false, std::memory_order_release);
    input_.Reset();
}

void IpSimpleConnectionSocket::SendData(std::unique_ptr<IpConnectionData> message, bool text_mode) {
    if (!message) {
        return;
    }
    message->TraceContents("IpSimpleConnectionSocket::SendData");
    if (message->IsEmpty()) {
        return;
    }
    // A piece that cannot be coded is dropped with its report; the rest still goes.
    message->WritePieces(text_mode, [this](const char* bytes, int length) {
        SendPiece(bytes, length);
        return socket_ != nullptr && IsConnected();
    });
    Flush();
}

std::unique_ptr<IpConnectionData> IpSimpleConnectionSocket::ReceiveData(bool text_mode) {
    if (!label_accepted_ && !AcceptLabel()) {
        return nullptr;
    }
    std::unique_ptr<IpConnectionData> message = text_mode ? input_.TakeText() : input_.TakeBinary();
    if (input_.Failed()) {
        // A peer that breaks the stream layout cannot be followed any further.
        Report("Communication error", IpNotifyTarget::kError);
        DropSocket();
        output_.Reset(nullptr, 0);
        connected_.store(false, std::memory_order_release);
        return nullptr;
    }
    if (message) {
        message->TraceContents("IpSimpleConnectionSocket::ReceiveData");
    }
    return message;
}

void IpSimpleConnectionSocket::GetPeerName(TextString& address, int& port) const {
    address.Clear();
    port = 0;
    std::string peer;
    unsigned peer_port = 0;
    if (socket_ && socket_->GetPeerName(peer, peer_port)) {
        address = peer.c_str();
        port = static_cast<int>(peer_port);
    }
}

void IpSimpleConnectionSocket::Flush() {
    int32_t error = output_.Flush();
    if (error != 0) {
        ReportSocketError(error);
    }
}

void IpSimpleConnectionSocket::OnConnect(int32_t error) {
    if (error != 0) {
        Report("The network could not make the connection", IpNotifyTarget::kError);
        return;
    }
    connected_.store(true, std::memory_order_release);
    notify_.Post(IpNotifyTarget::kConnected);
}

void IpSimpleConnectionSocket::OnReceive(int32_t error) {
    if (error != 0) {
        Report("Network connection closed", IpNotifyTarget::kError);
        return;
    }
    if (ReadFromSocket()) {
        notify_.Post(IpNotifyTarget::kData);
    }
}

void IpSimpleConnectionSocket::OnClose(int32_t error) {
    connected_.store(false, std::memory_order_release);
    if (error != 0) {
        Report("Network connection closed", IpNotifyTarget::kError);
    } else {
        Report("Partner disconnected the network socket", IpNotifyTarget::kPartnerClosed);
    }
}

bool IpSimpleConnectionSocket::CodeData(const char* bytes, int length, const char*& out,
                                        int& out_length) {
    out = bytes;
    out_length = length;
    return true;
}

bool IpSimpleConnectionSocket::DecodeData(const char* bytes, int length, const char*& out,
                                          int& out_length) {
    out = bytes;
    out_length = length;
    return true;
}

void IpSimpleConnectionSocket::GetLabel(TextString& label) {
    label.Clear();
}

bool IpSimpleConnectionSocket::ValidateLabel(TextString&) {
    return true;
}

void IpSimpleConnectionSocket::StartAfresh(std::uint32_t message_id, platform::WindowHandle window,
                                           int block_size, platform::ThreadId notify_thread) {
    label_sent_ = false;
    label_accepted_ = false;
    error_text_.Clear();
    connected_.store(false, std::memory_order_release);
    input_.Reset();
    DropSocket();
    notify_.Set(message_id, window, notify_thread);
    if (block_size > 0) {
        block_size_ = block_size;
    }
    read_buffer_.resize(static_cast<size_t>(block_size_));
}

void IpSimpleConnectionSocket::DropSocket() {
    output_.Reset(nullptr, 0);
    socket_.reset();
}

void IpSimpleConnectionSocket::Report(const char* text, int32_t code) {
    error_text_ = text;
    notify_.Post(code);
}

void IpSimpleConnectionSocket::ReportSocketError(int32_t error) {
    GetIpErrorMessage(error_text_, error);
    FRELK_TRACE(DebugTracer::kNetwork, kName, "return, message=%s", error_text_.GetText());
    notify_.Post(IpNotifyTarget::kError);
}

bool IpSimpleConnectionSocket::SendPiece(const char* bytes, int length) {
    if (!socket_ || !IsConnected()) {
        Report("Network not connected to host", IpNotifyTarget::kError);
        return false;
    }
    const char* coded = nullptr;
    int coded_length = 0;
    if (!label_sent_) {
        label_sent_ = true;
        TextString label;
        GetLabel(label);
        if (label.IsNotEmpty()) {
            if (!CodeData(label.GetText(), label.GetLength(), coded, coded_length)) {
                Report("Error coding transmitted label", IpNotifyTarget::kError);
            } else if (int32_t error = output_.Append(coded, coded_length); error != 0) {
                ReportSocketError(error);
            }
        }
    }
    if (length <= 0) {
        return true;
    }
    if (!CodeData(bytes, length, coded, coded_length)) {
        Report("Error coding transmitted data", IpNotifyTarget::kError);
        return false;
    }
    if (int32_t error = output_.Append(coded, coded_length); error != 0) {
        ReportSocketError(error);
        return false;
    }
    return true;
}

bool IpSimpleConnectionSocket::ReadFromSocket() {
    if (!socket_) {
        return false;
    }
    int received = socket_->Receive(read_buffer_.data(), static_cast<int>(read_buffer_.size()));
    if (received == 0) {
        Report("Network partner disconnected connection", IpNotifyTarget::kPartnerClosed);
        return false;
    }
    if (received < 0) {
        if (socket_->GetLastError() != platform::WSAEWOULDBLOCK) {
            ReportSocketError(socket_->GetLastError());
        }
        return false;
    }
    const char* decoded = nullptr;
    int decoded_length = 0;
    if (!DecodeData(read_buffer_.data(), received, decoded, decoded_length)) {
        Report("Communication error", IpNotifyTarget::kError);
        return false;
    }
    input_.Append(decoded, decoded_length);
    return true;
}

// Runs the label check on the bytes gathered so far, until it succeeds once.
bool IpSimpleConnectionSocket::AcceptLabel() {
    std::string& pending = input_.PendingInput();
    if (pending.empty()) {
        return false;
    }
    TextString received;
    received.AssignBytes(pending.data(), static_cast<int>(pending.size()));
    if (!ValidateLabel(received)) {
        pending.clear();
        Report("Label validation error", IpNotifyTarget::kError);
        return false;
    }
    pending.assign(received.GetText(), static_cast<size_t>(received.GetLength()));
    if (pending.empty()) {
        return false;
    }
    label_accepted_ = true;
    return true;
}
