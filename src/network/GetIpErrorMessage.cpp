/*
 * Gives the text for a socket error code or for a wait that ran out. GetIpErrorMessage tries the
 * fixed table, then the system's wording, then a general text, so the result is never empty;
 * GetTimeOutMessage goes through it for a connect that ran out.
 */
#include "network/GetIpErrorMessage.h"

#include "platform/sockets/SocketError.h"

namespace {

struct ErrorText {
    int32_t code;
    const char* text;
};

// The search starts at the top and stops at the first match, so one row per code is enough and the
// order of the rows does not matter. A code without a row, such as 10013, gets the system's
// wording.
constexpr ErrorText kErrorTexts[] = {
    {10004, "A blocking operation was interrupted by a call to WSACancelBlockingCall"},
    {10014, "The nSockAddrLen argument is incorrect"},
    {10022, "Invalid host address"},
    {10024, "No more file descriptors are available"},
    {10035, "The socket is marked as nonblocking and the connection cannot be made"},
    {10036, "A blocking Windows Sockets call is in progress"},
    {10038, "The descriptor is not a socket"},
    {10039, "A destination address is required"},
    {10040, "The datagram was too large to fit into the specified buffer and was truncated"},
    {10041, "The specified port is the wrong type for this socket"},
    {10043, "The specified port is not supported"},
    {10044, "The specified socket type is not supported in this address family"},
    {10047, "Addresses in the specified family cannot be used with this socket"},
    {10048, "The specified address is already in use"},
    {10049, "The specified address is not available from the local machine"},
    {10050, "The Windows Sockets implementation detected that the network subsystem failed"},
    {10051, "The network cannot be reached from this host at this time"},
    {10053, "The virtual circuit was aborted due to timeout or other failure"},
    {10054, "The virtual circuit was reset by the remote side"},
    {10055, "No buffer space is available. The socket cannot be connected"},
    {10056, "The socket is already connected"},
    {10057, "The socket is not connected"},
    {10058, "The socket has been shut down"},
    {10060, "Attempt to connect timed out without establishing a connection"},
    {10061, "The attempt to connect was rejected"},
    {10093, "A successful AfxSocketInit must occur before using this API"},
};

}  // namespace

// OnAnswerTimeOut passes false for connected while the sign-on is still waiting too, so a silent
// host then gets the connect's text.
void GetTimeOutMessage(TextString& text, bool connected) {
    if (connected) {
        text = "No answer from the host in time";
    } else {
        // WSAETIMEDOUT is 10060, so the table gives "Attempt to connect timed out without
        // establishing a connection".
        GetIpErrorMessage(text, platform::WSAETIMEDOUT);
    }
}

void GetIpErrorMessage(TextString& text, int32_t code) {
    for (const ErrorText& known : kErrorTexts) {
        if (known.code == code) {
            text = known.text;
            return;
        }
    }
    // The system's texts are single lines without surrounding blanks.
    text = platform::SocketErrorSystemText(code).c_str();
    if (text.IsEmpty()) {
        text = "TCP/IP error";
    }
}
