#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

// A TCP port (or with SOCK_DGRAM a UDP port) that nothing on this machine is bound to at the
// moment, for a server a test starts.
// The ports lie below the range the system gives outgoing connections (from 32768 on), so that a
// connection some other test makes meanwhile cannot take the port before the server binds it,
// and every process starts its search at a place of its own.
inline int FreeLoopbackPort(int type = SOCK_STREAM) {
    constexpr int kFirst = 20000;
    constexpr int kCount = 12000;
    static std::atomic<int> next{static_cast<int>(::getpid()) * 97 % kCount};
    for (int attempt = 0; attempt < kCount; ++attempt) {
        const int port = kFirst + next.fetch_add(1) % kCount;
        const int probe = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (free) {
            return port;
        }
    }
    return 0;
}
