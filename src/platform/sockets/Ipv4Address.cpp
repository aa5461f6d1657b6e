#include "platform/sockets/Ipv4Address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/sockets/SocketError.h"
#include "platform/tasking/EventObject.h"
#include "platform/tasking/WaitObject.h"

namespace platform {

namespace {

// A port beyond it would be cut to its 16 bits: another port than the one asked for.
constexpr unsigned kLargestPort = 65535;

// The address for the port without its host, or with the host when it is empty or dotted;
// false when the host is a name to look up.
bool FillWithoutLookup(const char* host, unsigned port, sockaddr_in& address) {
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (host == nullptr || *host == 0) {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    return inet_pton(AF_INET, host, &address.sin_addr) == 1;
}

bool LookUpName(const char* name, in_addr& found) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &results) != 0 || results == nullptr) {
        return false;
    }
    found = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr;
    freeaddrinfo(results);
    return true;
}

// A name's lookup on a thread of its own, which keeps it for as long as it runs: a caller that
// stops waiting leaves it behind.
struct NameLookup {
    EventObject done{true, false};
    std::mutex lock;
    bool resolved = false;  // guarded by lock
    in_addr found{};        // guarded by lock
};

}  // namespace

bool ResolveIpv4Address(const char* host, unsigned port, sockaddr_in& address) {
    return port <= kLargestPort &&
           (FillWithoutLookup(host, port, address) || LookUpName(host, address.sin_addr));
}

int32_t ResolveIpv4Address(const char* host, unsigned port, sockaddr_in& address,
                           WaitObject* stop) {
    if (port > kLargestPort) {
        return WSAEINVAL;
    }
    if (FillWithoutLookup(host, port, address)) {
        return 0;
    }
    if (stop == nullptr) {
        return LookUpName(host, address.sin_addr) ? 0 : WSAEINVAL;
    }
    auto lookup = std::make_shared<NameLookup>();
    try {
        std::thread([lookup, name = std::string(host)] {
            in_addr found{};
            const bool resolved = LookUpName(name.c_str(), found);
            {
                std::lock_guard guard(lookup->lock);
                lookup->resolved = resolved;
                lookup->found = found;
            }
            lookup->done.Set();
        }).detach();
    } catch (const std::system_error&) {
        return LookUpName(host, address.sin_addr) ? 0 : WSAEINVAL;
    }
    const std::array<WaitObject*, 2> objects{stop, &lookup->done};
    if (WaitForMultiple(objects, INFINITE) != 1) {
        return WSAEINTR;
    }
    std::lock_guard guard(lookup->lock);
    address.sin_addr = lookup->found;
    return lookup->resolved ? 0 : WSAEINVAL;
}

}  // namespace platform
