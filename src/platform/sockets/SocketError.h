#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Socket error codes keep the numbers of Windows Sockets, so that callers compare against and
// word the codes they know. A Linux error without such a number keeps its errno value.
// A wait given up because its caller was stopped.
inline constexpr int32_t WSAEINTR = 10004;
inline constexpr int32_t WSAEFAULT = 10014;
inline constexpr int32_t WSAEINVAL = 10022;
inline constexpr int32_t WSAEMFILE = 10024;
inline constexpr int32_t WSAEWOULDBLOCK = 10035;
inline constexpr int32_t WSAENOTSOCK = 10038;
inline constexpr int32_t WSAEADDRINUSE = 10048;
inline constexpr int32_t WSAECONNRESET = 10054;
inline constexpr int32_t WSAENOTCONN = 10057;
inline constexpr int32_t WSAETIMEDOUT = 10060;
inline constexpr int32_t WSAECONNREFUSED = 10061;

int32_t SocketErrorFromErrno(int errnum);

// The system's wording of a code that has no Windows Sockets number (an errno value); empty for
// anything else.
std::string SocketErrorSystemText(int32_t code);

}  // namespace platform
