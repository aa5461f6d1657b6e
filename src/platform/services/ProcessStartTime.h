#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace platform {

// When the process started (clock ticks since boot), which tells a live process from a later
// one that reuses its id. Nothing for a process that does not exist or has exited (a zombie).
std::optional<uint64_t> ProcessStartTime(pid_t pid);

}  // namespace platform
