#include "network/IpOutputQueue.h"

#include "platform/sockets/CAsyncSocket.h"
#include "platform/sockets/SocketError.h"

void IpOutputQueue::Reset(platform::CAsyncSocket* socket, int block_size) {
    socket_ = socket;
    if (block_size > 0) {
        block_size_ = block_size;
    }
    bytes_.clear();
    sent_ = 0;
    blocked_ = false;
}

int32_t IpOutputQueue::Append(const char* bytes, int length) {
    if (length <= 0) {
        return 0;
    }
    bytes_.append(bytes, static_cast<size_t>(length));
    if (bytes_.size() - sent_ >= static_cast<size_t>(block_size_)) {
        return Flush();
    }
    return 0;
}

int32_t IpOutputQueue::Flush() {
    if (socket_ == nullptr || blocked_) {
        return 0;
    }
    while (sent_ < bytes_.size()) {
        size_t left = bytes_.size() - sent_;
        int piece = left > static_cast<size_t>(block_size_) ? block_size_ : static_cast<int>(left);
        int sent = socket_->Send(bytes_.data() + sent_, piece);
        if (sent < 0) {
            int32_t error = socket_->GetLastError();
            if (error == platform::WSAEWOULDBLOCK) {
                break;
            }
            blocked_ = true;
            return error;
        }
        sent_ += static_cast<size_t>(sent);
    }
    if (sent_ == bytes_.size()) {
        bytes_.clear();
        sent_ = 0;
    } else if (sent_ >= bytes_.size() / 2) {
        bytes_.erase(0, sent_);
        sent_ = 0;
    }
    return 0;
}
