#include "platform/sockets/PeerState.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

namespace platform {

namespace {

// The connection state after a reset or a close on both sides (TCP_CLOSE of the system's
// states, which the user-space headers of this interface do not name).
constexpr std::uint8_t kClosedState = 7;
// The states after the partner's close came: TCP_CLOSE_WAIT, TCP_LAST_ACK and TCP_CLOSING.
constexpr std::uint8_t kCloseWaitState = 8;
constexpr std::uint8_t kLastAckState = 9;
constexpr std::uint8_t kClosingState = 11;

}  // namespace

// Older systems fill only the front of the record: the window and the acknowledged count are
// then left unknown.
bool ReadPeerState(int descriptor, PeerState& state) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
        return false;
    }
    state.gone = info.tcpi_state == kClosedState;
    state.closed = state.gone || info.tcpi_state == kCloseWaitState ||
                   info.tcpi_state == kLastAckState || info.tcpi_state == kClosingState;
    const std::size_t windowEnd = offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd;
    state.window = length >= windowEnd ? info.tcpi_snd_wnd : 0;
    const std::size_t acknowledgedEnd =
        offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked;
    state.acknowledgedKnown = length >= acknowledgedEnd;
    state.acknowledged = state.acknowledgedKnown ? info.tcpi_bytes_acked : 0;
    return true;
}

}  // namespace platform
