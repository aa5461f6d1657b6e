#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A TCP socket listening on a loopback port, the given one or one the system chooses;
// connections wait in its backlog until the test accepts them, or stay there when it never does.
// With SOCK_DGRAM a UDP socket bound to the port instead, at which datagrams wait unread.
// Closed with the object.
class LoopbackListener {
public:
    explicit LoopbackListener(int fixedPort = 0, int type = SOCK_STREAM)
        : descriptor(socket(AF_INET, type | SOCK_CLOEXEC, 0)) {
        if (fixedPort != 0) {
            // A fixed port may still be in TIME_WAIT from an earlier run.
            const int reuse = 1;
            setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(fixedPort));
        socklen_t length = sizeof address;
        listening = bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                    (type != SOCK_STREAM || listen(descriptor, 4) == 0) &&
                    getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { close(descriptor); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool IsListening() const { return listening; }
    // Takes one connection within the time and closes it at once; false when none came.
    bool AcceptAndClose(int timeoutMs) const {
        const int connection = Accept(timeoutMs);
        if (connection < 0) {
            return false;
        }
        close(connection);
        return true;
    }
    // Takes one connection within the time; -1 when none came. The caller closes it.
    int Accept(int timeoutMs) const {
        pollfd waiting{descriptor, POLLIN, 0};
        return poll(&waiting, 1, timeoutMs) == 1 ? accept(descriptor, nullptr, nullptr) : -1;
    }
    int Descriptor() const { return descriptor; }
    int Port() const { return port; }

private:
    int descriptor;
    bool listening = false;
    int port = 0;
};
