/*
 * Maps errno values to Windows Sockets codes and gives the system's text for those without a
 * counterpart. The two ranges don't overlap: mapped codes start above 10000, while Linux errno
 * values lie far below, so a code alone tells its origin.
 */
#include "platform/sockets/SocketError.h"

#include <cerrno>
#include <cstring>

namespace platform {

int32_t SocketErrorFromErrno(int errnum) {
    switch (errnum) {
        case EFAULT:
            return WSAEFAULT;
        case EINVAL:
            return WSAEINVAL;
        case EMFILE:
        case ENFILE:
            return WSAEMFILE;
        // EWOULDBLOCK has the same value on Linux, so a label of its own would be a duplicate
        // case.
        case EAGAIN:
        case EINPROGRESS:
            return WSAEWOULDBLOCK;
        case EALREADY:
            return 10037;
        case ENOTSOCK:
            return WSAENOTSOCK;
        case EDESTADDRREQ:
            return 10039;
        case EMSGSIZE:
            return 10040;
        case EPROTOTYPE:
            return 10041;
        case EPROTONOSUPPORT:
            return 10043;
        case ESOCKTNOSUPPORT:
            return 10044;
        case EOPNOTSUPP:
            return 10045;
        case EAFNOSUPPORT:
            return 10047;
        case EADDRINUSE:
            return WSAEADDRINUSE;
        case EADDRNOTAVAIL:
            return 10049;
        case ENETDOWN:
            return 10050;
        case ENETUNREACH:
            return 10051;
        case ECONNABORTED:
            return 10053;
        case ECONNRESET:
        // Writing to a connection already reset gives EPIPE, which callers thus see as the same
        // reset.
        case EPIPE:
            return WSAECONNRESET;
        case ENOBUFS:
            return 10055;
        case EISCONN:
            return 10056;
        case ENOTCONN:
            return WSAENOTCONN;
        case ESHUTDOWN:
            return 10058;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case EHOSTDOWN:
            return 10064;
        case EHOSTUNREACH:
            return 10065;
        default:
            // Passed on unchanged: ENOMEM stays 12, and SocketErrorSystemText can then describe
            // it.
            return errnum;
    }
}

std::string SocketErrorSystemText(int32_t code) {
    // Zero, negative values and Windows Sockets codes have no errno text and give an empty string.
    if (code <= 0 || code >= 10000) {
        return {};
    }
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in the buffer.
    return strerror_r(code, buffer, sizeof buffer);
}

}  // namespace platform
