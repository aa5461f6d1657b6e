#pragma once

#include <netinet/in.h>

#include <cstdint>

namespace platform {

class WaitObject;

// Fills the address for the host (dotted or a name, the first IPv4 address it resolves to)
// and port; an empty or null host gives the wildcard address. False when the name does not
// resolve or the port is beyond 65535.
bool ResolveIpv4Address(const char* host, unsigned port, sockaddr_in& address);
// The same for a caller that waits beside a stop (null: none): a name is looked up on a thread
// of its own, which the caller leaves when the stop comes first. 0, WSAEINVAL when the name does
// not resolve or the port is beyond 65535, WSAEINTR when the stop came first.
int32_t ResolveIpv4Address(const char* host, unsigned port, sockaddr_in& address, WaitObject* stop);

}  // namespace platform
