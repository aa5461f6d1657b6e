#pragma once

#include <cstdint>

namespace platform {

// Process-unique id of a thread; never reused while the process runs, 0 for none.
using ThreadId = std::uint32_t;
// Id of a window: a message target bound to a procedure on its owning thread; 0 for none.
using WindowHandle = std::uint32_t;

inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_USER = 0x0400;

// A posted message. wParam and lParam are wide enough to carry a pointer.
struct Message {
    WindowHandle window = 0;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

}  // namespace platform
