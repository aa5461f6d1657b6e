/*
 * Sends an ICMP echo request and picks its answer out of whatever arrives, over either of two
 * socket kinds. SendIcmpEcho opens the socket, sends the packet and repeats wait, read and match
 * until a status, the deadline or a stop ends it. The raw flag steers the reading: AnswerStatus
 * strips IP headers and decodes error packets on a raw socket, while QueuedErrorStatus fetches the
 * errors on a datagram one. Both give -1 when they find no answer, which keeps the loop going.
 */
#include "platform/icmp/IcmpEcho.h"

#include <errno.h>
#include <linux/errqueue.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/sockets/SocketError.h"
#include "platform/sockets/StreamSocket.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kReceiveSize = 65536;
constexpr int kIpHeaderWordsToBytes = 4;

// An open socket, closed when it goes.
class IcmpSocket {
public:
    IcmpSocket() {
        descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (descriptor < 0) {
            // Tried when the system refuses the datagram kind. If this fails too, descriptor stays
            // negative and errno holds the reason from this second call, which SendIcmpEcho
            // reports.
            descriptor = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
            raw = true;
        }
    }
    ~IcmpSocket() {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
    IcmpSocket(const IcmpSocket&) = delete;
    IcmpSocket& operator=(const IcmpSocket&) = delete;

    int descriptor = -1;
    // A raw socket gives the IP header with each packet and the errors as packets; a datagram
    // socket gives the ICMP message alone and the errors in its error queue.
    bool raw = false;
};

// The Internet checksum: 16-bit words, read high byte first, are added up and the result is
// inverted. For 08 00 00 00 00 01 00 01 the sum is 0x0802, giving 0xF7FD.
uint16_t Checksum(const std::vector<uint8_t>& bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    }
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (bytes.size() % 2 != 0) {
        sum += static_cast<uint32_t>(bytes.back() << 8);
    }
    // Carries above bit 15 are added back in: 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF. One addition
    // may carry again, hence the loop.
    while (sum >> 16 != 0) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<uint16_t>(~sum);
}

std::vector<uint8_t> EchoRequest(uint16_t identifier, uint16_t sequence, const std::string& data) {
    std::vector<uint8_t> packet(sizeof(icmphdr) + data.size());
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.id = htons(identifier);
    header.un.echo.sequence = htons(sequence);
    std::memcpy(packet.data(), &header, sizeof header);
    std::memcpy(packet.data() + sizeof header, data.data(), data.size());
    // Computed while the checksum field is still zero from header{}, as the algorithm requires.
    // Bytes 2 and 3 are that field, high byte first to match how Checksum reads words.
    const uint16_t checksum = Checksum(packet);
    packet[2] = static_cast<uint8_t>(checksum >> 8);
    packet[3] = static_cast<uint8_t>(checksum & 0xFF);
    return packet;
}

// The status an ICMP error message of this type and code stands for.
int32_t ErrorStatus(int type, int code) {
    switch (type) {
        case ICMP_DEST_UNREACH:
            switch (code) {
                case ICMP_NET_UNREACH:
                    return kIcmpDestinationNetUnreachable;
                case ICMP_PROT_UNREACH:
                    return kIcmpDestinationProtocolUnreachable;
                case ICMP_PORT_UNREACH:
                    return kIcmpDestinationPortUnreachable;
                case ICMP_FRAG_NEEDED:
                    return kIcmpPacketTooBig;
                case ICMP_SR_FAILED:
                    return kIcmpBadRoute;
                default:
                    return kIcmpDestinationHostUnreachable;
            }
        case ICMP_TIME_EXCEEDED:
            return code == ICMP_EXC_TTL ? kIcmpTtlExpiredTransit : kIcmpTtlExpiredReassembly;
        case ICMP_PARAMETERPROB:
            return kIcmpParameterProblem;
        case ICMP_SOURCE_QUENCH:
            return kIcmpSourceQuench;
        default:
            return kIcmpGeneralFailure;
    }
}

// The ICMP message of a packet from a raw socket, past its IP header; null when too short.
const uint8_t* IcmpPart(const uint8_t* packet, size_t size, size_t& icmpSize) {
    if (size < sizeof(iphdr)) {
        return nullptr;
    }
    // The low four bits of the first byte give the header length in 32-bit words: 0x45 means 5, so
    // 20 bytes. Options make it longer, so the offset can't be fixed.
    const size_t headerSize =
        static_cast<size_t>(packet[0] & 0x0F) * static_cast<size_t>(kIpHeaderWordsToBytes);
    if (headerSize < sizeof(iphdr) || size < headerSize + sizeof(icmphdr)) {
        return nullptr;
    }
    icmpSize = size - headerSize;
    return packet + headerSize;
}

// For a packet read from the socket: the status when it answers our request, else -1.
int32_t AnswerStatus(const IcmpSocket& socket, const uint8_t* packet, size_t size,
                     uint16_t identifier, uint16_t sequence) {
    size_t icmpSize = size;
    const uint8_t* icmp = socket.raw ? IcmpPart(packet, size, icmpSize) : packet;
    if (icmp == nullptr || icmpSize < sizeof(icmphdr)) {
        return -1;
    }
    icmphdr header;
    std::memcpy(&header, icmp, sizeof header);
    // A raw socket also receives replies meant for other processes, hence the identifier check
    // there; the sequence tells this request from the process's other ones.
    if (header.type == ICMP_ECHOREPLY) {
        // A datagram socket's replies carry the identifier the system chose.
        const bool ours = ntohs(header.un.echo.sequence) == sequence &&
                          (!socket.raw || ntohs(header.un.echo.id) == identifier);
        return ours ? kIcmpSuccess : -1;
    }
    // Errors reach a datagram socket through its queue instead. A raw socket may see the outgoing
    // request itself, for example when pinging the local host, and that is no answer.
    if (!socket.raw || header.type == ICMP_ECHO) {
        return -1;
    }
    // An error message quotes the IP header and the start of the request it is about.
    size_t quotedSize = 0;
    const uint8_t* quoted = IcmpPart(icmp + sizeof header, icmpSize - sizeof header, quotedSize);
    if (quoted == nullptr) {
        return -1;
    }
    icmphdr request;
    std::memcpy(&request, quoted, sizeof request);
    if (request.type != ICMP_ECHO || ntohs(request.un.echo.id) != identifier ||
        ntohs(request.un.echo.sequence) != sequence) {
        return -1;
    }
    return ErrorStatus(header.type, header.code);
}

// The ICMP error that a datagram socket queued for our request; -1 when there is none.
int32_t QueuedErrorStatus(int descriptor) {
    uint8_t data[kReceiveSize / 64];
    iovec part{data, sizeof data};
    alignas(cmsghdr) uint8_t control[512];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (::recvmsg(descriptor, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
        return -1;
    }
    for (cmsghdr* entry = CMSG_FIRSTHDR(&message); entry != nullptr;
         entry = CMSG_NXTHDR(&message, entry)) {
        if (entry->cmsg_level == SOL_IP && entry->cmsg_type == IP_RECVERR) {
            sock_extended_err error;
            std::memcpy(&error, CMSG_DATA(entry), sizeof error);
            // Errors raised by the local system carry no ICMP type and code, so the search passes
            // over them.
            if (error.ee_origin == SO_EE_ORIGIN_ICMP) {
                return ErrorStatus(error.ee_type, error.ee_code);
            }
        }
    }
    return -1;
}

// Atomic so that concurrent calls, which share the process's identifier, get different numbers.
// The first is 1, and 65535 is followed by 0.
uint16_t NextSequence() {
    static std::atomic<uint16_t> sequence{0};
    return ++sequence;
}

}  // namespace

IcmpEchoResult SendIcmpEcho(const in_addr& destination, const std::string& data, uint32_t timeoutMs,
                            int timeToLive, WaitObject* stop) {
    IcmpEchoResult result;
    IcmpSocket socket;
    if (socket.descriptor < 0) {
        result.status = -1;
        result.systemError = errno;
        return result;
    }
    const int on = 1;
    ::setsockopt(socket.descriptor, SOL_IP, IP_TTL, &timeToLive, sizeof timeToLive);
    // Set before sending, so that an early error is queued as well.
    if (!socket.raw) {
        ::setsockopt(socket.descriptor, SOL_IP, IP_RECVERR, &on, sizeof on);
    }
    // Keeps the low 16 bits of the process id, so 70000 becomes 4464.
    const uint16_t identifier = static_cast<uint16_t>(::getpid());
    const uint16_t sequence = NextSequence();
    const std::vector<uint8_t> request = EchoRequest(identifier, sequence, data);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = destination;
    const Clock::time_point start = Clock::now();
    if (::sendto(socket.descriptor, request.data(), request.size(), 0,
                 reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        result.status = -1;
        result.systemError = errno;
        return result;
    }
    // Fixed once, so unrelated packets that wake the loop don't extend the wait.
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
    std::vector<uint8_t> packet(kReceiveSize);
    for (;;) {
        // The cast truncates toward zero, so less than a millisecond past the deadline still gives
        // 0 and one last call of WaitForSocket; a negative count skips it and ends as timed out.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const int32_t waited =
            left.count() < 0
                ? WSAETIMEDOUT
                : WaitForSocket(socket.descriptor, POLLIN, static_cast<int>(left.count()), stop);
        if (waited == WSAEINTR) {
            result.status = -1;
            result.systemError = EINTR;
            return result;
        }
        if (waited != 0) {
            result.status = kIcmpRequestTimedOut;
            return result;
        }
        // A datagram socket reports the ICMP errors about the request in its error queue.
        int32_t status = socket.raw ? -1 : QueuedErrorStatus(socket.descriptor);
        if (status < 0) {
            // Must not block when nothing is there to read, since that would outlast the deadline
            // and ignore stop. A failed read leaves status at -1 and the loop waits again.
            const ssize_t size =
                ::recv(socket.descriptor, packet.data(), packet.size(), MSG_DONTWAIT);
            if (size > 0) {
                status = AnswerStatus(socket, packet.data(), static_cast<size_t>(size), identifier,
                                      sequence);
            }
        }
        // Every IcmpStatus is zero or above, so a negative value means keep waiting. The round
        // trip is measured for ICMP errors too and drops fractions: 1.9 ms gives 1.
        if (status >= 0) {
            result.status = status;
            result.roundTripMs = static_cast<int32_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                    .count());
            return result;
        }
    }
}

}  // namespace platform
