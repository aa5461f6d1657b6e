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
    const size_t sentBefore = sent;
    while (sent < bytes.size()) {
        size_t left = bytes.size() - sent;
        int piece = left > static_cast<size_t>(blockSize) ? blockSize : static_cast<int>(left);
        int newSent = socket->Send(bytes.data() + sent, piece);
        if (newSent < 0) {
            int32_t error = socket->GetLastError();
            if (error == platform::WSAEWOULDBLOCK) {
                break;
            }
            blocked = true;
            return error;
        }
        sent += static_cast<size_t>(newSent);
    }
    if (sent != sentBefore) {
        handedToSystem += sent - sentBefore;
        lastProgress = std::chrono::steady_clock::now();
    }
    if (sent == bytes.size()) {
        bytes.clear();
        sent = 0;
    } else if (sent >= bytes.size() / 2) {
        bytes.erase(0, sent);
        sent = 0;
    }
    return 0;
}
