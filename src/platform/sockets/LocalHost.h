#pragma once

#include <string>
#include <vector>

namespace platform {

// The local host's name (at most 1023 bytes), empty when the system does not tell.
std::string LocalHostName();

// The IPv4 addresses the name resolves to, in dotted form, in the resolver's order.
std::vector<std::string> HostAddresses(const std::string& name);

}  // namespace platform
