#include "network/IpOutputQueue.h"

#include <algorithm>
#include <cerrno>

#include "platform/sockets/CAsyncSocket.h"
#include "platform/sockets/SocketError.h"

IpOutputQueue::~IpOutputQueue() {
    Release();
}

void IpOutputQueue::Reset(platform::CAsyncSocket* newSocket, int blockSize) {
    Release();
    socket = newSocket;
    if (blockSize > 0) {
        this->blockSize = blockSize;
    }
    // Its memory goes too: a broken connection may wait a while for its owner's close.
    std::string().swap(bytes);
    std::string().swap(tail);
    sent = 0;
    file.Close();
    fileStart = fileEnd = 0;
    blocked = false;
    handedToSystem = 0;
    appended = 0;
    memoryAllowance = IpOutputPlacement{}.memory;
    diskAllowance = 0;
}

void IpOutputQueue::SetBudget(std::shared_ptr<IpOutputBudget> newBudget) {
    Release();
    budget = std::move(newBudget);
}

void IpOutputQueue::BeginPlacement(const IpOutputPlacement& placement) {
    EndPlacement();
    memoryAllowance = placement.memory;
    diskAllowance = placement.disk;
    Count(0, static_cast<std::int64_t>(diskAllowance));
}

void IpOutputQueue::EndPlacement() {
    Count(0, -static_cast<std::int64_t>(diskAllowance));
    diskAllowance = 0;
    memoryAllowance = IpOutputPlacement{}.memory;
}

int32_t IpOutputQueue::Append(const char* newBytes, int length) {
    if (length <= 0) {
        return 0;
    }
    appended += static_cast<std::uint64_t>(length);
    if (QueuedBytes() == 0) {
        lastProgress = std::chrono::steady_clock::now();
        // Nothing waits before these bytes: what the system takes at once is not copied first,
        // which spares a long reply a copy of the part its partner's buffers hold. What is
        // left waits, as the socket would block now.
        if (length >= blockSize && socket != nullptr && !blocked) {
            size_t taken = 0;
            const int32_t error = SendUntilBlocked(newBytes, static_cast<size_t>(length), taken);
            if (error == 0) {
                Keep(newBytes + taken, static_cast<size_t>(length) - taken);
            }
            return error;
        }
    }
    Keep(newBytes, static_cast<size_t>(length));
    if (bytes.size() - sent >= static_cast<size_t>(blockSize)) {
        return Flush();
    }
    return 0;
}

int32_t IpOutputQueue::Flush() {
    if (socket == nullptr || blocked) {
        return 0;
    }
    int32_t error = 0;
    do {
        size_t taken = 0;
        error = SendUntilBlocked(bytes.data() + sent, bytes.size() - sent, taken);
        sent += taken;
        Count(-static_cast<std::int64_t>(taken), 0);
        if (error != 0 || sent < bytes.size()) {
            break;
        }
    } while (Refill(error));
    if (sent == bytes.size()) {
        EmptyFront();
    } else if (sent >= bytes.size() / 2) {
        bytes.erase(0, sent);
        sent = 0;
        if (bytes.capacity() > 2 * bytes.size() + kReadBackBlock) {
            bytes.shrink_to_fit();
        }
    }
    return error;
}

// The budget counts the bytes that wait, and a string keeps the room of the most it ever held:
// the front of a long reply would keep megabytes for the connection's life, uncounted.
void IpOutputQueue::EmptyFront() {
    if (bytes.capacity() > kReadBackBlock) {
        std::string().swap(bytes);
    } else {
        bytes.clear();
    }
    sent = 0;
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

// Into memory while the placement lets them and nothing waits in the file before them; into the
// file while it keeps room for them, or as long as bytes wait there; behind the file once it
// has failed.
void IpOutputQueue::Keep(const char* data, size_t size) {
    if (fileEnd == fileStart && tail.empty()) {
        const size_t inMemory =
            diskAllowance > 0 ? static_cast<size_t>(std::min<std::uint64_t>(size, memoryAllowance))
                              : size;
        bytes.append(data, inMemory);
        Count(static_cast<std::int64_t>(inMemory), 0);
        memoryAllowance -= std::min<std::uint64_t>(inMemory, memoryAllowance);
        data += inMemory;
        size -= inMemory;
        if (size == 0) {
            return;
        }
    }
    if (tail.empty() && Spill(data, size)) {
        return;
    }
    tail.append(data, size);
    Count(static_cast<std::int64_t>(size), 0);
}

bool IpOutputQueue::Spill(const char* data, size_t size) {
    if (!file.IsOpen() && !file.Open()) {
        return false;
    }
    if (!file.WriteAt(fileEnd, data, size)) {
        return false;
    }
    fileEnd += size;
    const std::uint64_t kept = std::min<std::uint64_t>(size, diskAllowance);
    diskAllowance -= kept;
    Count(0, static_cast<std::int64_t>(size - kept));
    return true;
}

bool IpOutputQueue::Refill(int32_t& error) {
    EmptyFront();
    if (fileEnd > fileStart) {
        const auto wanted =
            static_cast<size_t>(std::min<std::uint64_t>(kReadBackBlock, fileEnd - fileStart));
        bytes.resize(wanted);
        const ssize_t read = file.ReadAt(fileStart, bytes.data(), wanted);
        if (read <= 0) {
            bytes.clear();
            error = platform::SocketErrorFromErrno(read < 0 ? errno : EIO);
            blocked = true;
            return false;
        }
        bytes.resize(static_cast<size_t>(read));
        fileStart += static_cast<std::uint64_t>(read);
        Count(read, -read);
        if (fileStart == fileEnd) {
            file.Close();
            fileStart = fileEnd = 0;
        } else {
            file.Discard(fileStart);
        }
        return true;
    }
    if (tail.empty()) {
        return false;
    }
    bytes.swap(tail);
    return true;
}

void IpOutputQueue::Count(std::int64_t memory, std::int64_t disk) {
    if (!budget) {
        return;
    }
    if (memory != 0) {
        countedMemory += memory;
        budget->CountMemory(memory);
    }
    if (disk != 0) {
        countedDisk += disk;
        budget->CountDisk(disk);
    }
}

void IpOutputQueue::Release() {
    Count(-countedMemory, -countedDisk);
}
