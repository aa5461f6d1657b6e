#pragma once

#include <cstdint>

namespace platform {

// What the system knows of the partner of a connected stream socket.
struct PeerState {
    // The partner has reset the connection, or it has been closed on both sides: nothing sent
    // reaches anyone any more.
    bool gone = false;
    // The partner has closed its side: it sends nothing more. Set when gone too.
    bool closed = false;
    // The room the partner's system last offered for more bytes (its receive window); 0 when
    // the system does not tell.
    std::uint32_t window = 0;
    // The bytes the partner has acknowledged since the connection began, a count that only
    // grows and that stays once the connection has ended (a reset included); unknown when the
    // system does not tell.
    bool acknowledgedKnown = false;
    std::uint64_t acknowledged = 0;
};

// False when the descriptor is no TCP socket the system can tell of.
bool ReadPeerState(int descriptor, PeerState& state);

}  // namespace platform
