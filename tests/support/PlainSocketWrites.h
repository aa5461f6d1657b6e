#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>

// Writes whole copies of the line on a connected socket, up to the byte count, until the peer
// takes nothing more for the given time; gives the count written.
inline size_t WriteUntilBlocked(int descriptor, const std::string& line, size_t bytes,
                                int patienceMilliseconds = 1000) {
    std::string block;
    while (block.size() < 64 * 1024) {
        block += line;
    }
    size_t written = 0;
    while (written < bytes) {
        pollfd entry{descriptor, POLLOUT, 0};
        if (poll(&entry, 1, patienceMilliseconds) != 1 || (entry.revents & POLLOUT) == 0) {
            break;
        }
        const size_t offset = written % block.size();
        const ssize_t count = send(descriptor, block.data() + offset, block.size() - offset,
                                   MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count < 0 && errno != EAGAIN) {
            break;
        }
        written += count > 0 ? static_cast<size_t>(count) : 0;
    }
    return written;
}

// Reads until the peer ends the connection; false when it stays open for a minute.
inline bool ClosedByPeer(int descriptor) {
    char buffer[4096];
    pollfd entry{descriptor, POLLIN, 0};
    while (poll(&entry, 1, 60000) == 1) {
        if (recv(descriptor, buffer, sizeof buffer, 0) <= 0) {
            return true;
        }
    }
    return false;
}
