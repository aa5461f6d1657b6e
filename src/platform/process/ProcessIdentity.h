#pragma once

#include <cstdint>

namespace platform {

// Identifiers as the operating system shows them (ps, /proc), used in trace texts.
int32_t CurrentProcessId() noexcept;
int32_t CurrentThreadId() noexcept;
// True while a process of that id exists (one of another user's included).
bool ProcessExists(int32_t processId) noexcept;

}  // namespace platform
