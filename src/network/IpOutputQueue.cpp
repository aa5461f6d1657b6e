#include "network/IpOutputQueue.h"

#include "platform/sockets/CAsyncSocket.h"
#include "platform/sockets/SocketError.h"

void IpOutputQueue::Reset(platform::CAsyncSocket* newSocket, int blockSize) {
    socket = newSocket;
    if (blockSize > 0) {
        this->blockSize = blockSize;
    }
    // Its memory goes too: a broken connection may wait a while for its owner's close.
    std::string().swap(bytes);
    sent = 0;
    blocked = false;
    handedToSystem = 0;
}

int32_t IpOutputQueue::Append(const char* newBytes, int length) {
    if (length <= 0) {
        return 0;
    }
    if (QueuedBytes() == 0) {
        lastProgress = std::chrono::steady_clock::now();
        // Nothing waits before these bytes: what the system takes at once is not copied first,
        // which spares a long reply a copy of the part its partner's buffers hold. What is
        // left waits, as the socket would block now.
        if (length >= blockSize && socket != nullptr && !blocked) {
            size_t taken = 0;
            const int32_t error = SendUntilBlocked(newBytes, static_cast<size_t>(length), taken);
            if (error == 0) {
                bytes.append(newBytes + taken, static_cast<size_t>(length) - taken);
            }
            return error;
        }
    }
    bytes.append(newBytes, static_cast<size_t>(length));
    if (bytes.size() - sent >= static_cast<size_t>(blockSize)) {
        return Flush();
    }
    return 0;
}

int32_t IpOutputQueue::Flush() {
    if (socket == nullptr || blocked) {
        return 0;
    }
    size_t taken = 0;
    const int32_t error = SendUntilBlocked(bytes.data() + sent, bytes.size() - sent, taken);
    sent += taken;
    if (sent == bytes.size()) {
        bytes.clear();
        sent = 0;
    } else if (sent >= bytes.size() / 2) {
        bytes.erase(0, sent);
        sent = 0;
    }
    return error;
}

int32_t IpOutputQueue::SendUntilBlocked(const char* data, size_t size, size_t& taken) {
    int32_t error = 0;
    while (taken < size) {
        const size_t left = size - taken;
        const int piece =
            left > static_cast<size_t>(blockSize) ? blockSize : static_cast<int>(left);
        const int newSent = socket->Send(data + taken, piece);
        if (newSent < 0) {
            if (const int32_t lastError = socket->GetLastError();
                lastError != platform::WSAEWOULDBLOCK) {
                error = lastError;
                blocked = true;
            }
            break;
        }
        taken += static_cast<size_t>(newSent);
    }
    if (taken > 0) {
        handedToSystem += taken;
        lastProgress = std::chrono::steady_clock::now();
    }
    return error;
}
