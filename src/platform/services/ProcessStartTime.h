#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// When the process started (clock ticks since boot), which tells a live process from a later
// one that reuses its id. Nothing for a process that does not exist or has exited (a zombie).
std::optional<uint64_t> ProcessStartTime(pid_t pid);

// The sessions of the live members of the process group, but the caller's own session.
std::vector<pid_t> GroupSessions(pid_t group);

// Kills (SIGKILL) the process group, and every live process of the sessions outside the
// caller's own session: a group with the processes its members started in groups of their own
// (not those in sessions of their own). Never the calling process.
void KillGroupAndSessions(pid_t group, const std::vector<pid_t>& sessions);

}  // namespace platform
