#pragma once

namespace platform {

// Sends each write of a connection at once. The system's conversations are requests and
// answers of a few small writes each; with Nagle's algorithm a second small write waits for the
// acknowledgement of the first, which the peer holds back (40 ms on Linux) while it has nothing
// to send, so every round trip would stall. Every TCP connection of the system, connected or
// accepted, goes through here.
void SetNoDelay(int descriptor);

}  // namespace platform
