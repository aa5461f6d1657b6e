#pragma once

#include <netinet/in.h>

namespace platform {

// Fills the address for the host (dotted or a name, the first IPv4 address it resolves to)
// and port; an empty or null host gives the wildcard address. False when the name does not
// resolve.
bool ResolveIpv4Address(const char* host, unsigned port, sockaddr_in& address);

}  // namespace platform
