/*
 * Plays an SNMP agent that gives one canned answer, so that a client can be tested against odd
 * replies. The constructor binds a UDP socket and starts a thread running Serve, which takes the
 * request id out of each datagram, builds a reply around it with Response and sends it back to the
 * sender. The test's thread shares only the atomic request count and the wake pipe with that
 * thread, and the destructor uses the pipe to end it.
 */
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// A version 1 agent on a loopback UDP port that answers every request with the same variable
// binding and error status: answers a real agent seldom gives (identifiers that do not
// increase, unusual error statuses, no variable at all, identifiers that never stop
// increasing), coded by hand.
class FakeSnmpAgent {
public:
    struct Answer {
        std::vector<uint32_t> name;
        // The ASN.1 tag of the value; 0x05 is NULL, which goes with the empty value.
        uint8_t syntax = 0x05;
        // The value's content bytes, already coded as the syntax demands; Tlv adds just the tag
        // and the length.
        std::string value;
        uint8_t errorStatus = 0;
        // The name gets one more arc, 1 in the first answer and one more in each after it.
        bool counting = false;
        bool withoutVariables = false;
    };

    explicit FakeSnmpAgent(Answer answer) : answer(std::move(answer)) {
        socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname then reports.
        socklen_t size = sizeof address;
        ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        ::pipe2(wake, O_CLOEXEC);
        // Started last, because Serve uses the socket and the pipe at once.
        server = std::thread([this] { Serve(); });
    }
    FakeSnmpAgent(const FakeSnmpAgent&) = delete;
    FakeSnmpAgent& operator=(const FakeSnmpAgent&) = delete;
    ~FakeSnmpAgent() {
        ::write(wake[1], "x", 1);
        // Joined before the descriptors are closed, so that the thread does not poll a closed or
        // reused one.
        server.join();
        ::close(socket);
        ::close(wake[0]);
        ::close(wake[1]);
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
    int Requests() const { return requests; }

private:
    static std::string Tlv(uint8_t tag, const std::string& contents) {
        std::string coded(1, static_cast<char>(tag));
        if (contents.size() < 0x80) {
            coded += static_cast<char>(contents.size());
        } else {
            // 0x82 announces a length in two bytes, high byte first: 200 is coded as 82 00 C8.
            // Contents may therefore be at most 65535 bytes long.
            coded += static_cast<char>(0x82);
            coded += static_cast<char>(contents.size() >> 8);
            coded += static_cast<char>(contents.size() & 0xFF);
        }
        return coded + contents;
    }
    static std::string ObjectId(const std::vector<uint32_t>& arcs) {
        // The first two arcs share a byte: 1.3 gives 43. Both are read without a check, so a name
        // needs at least two arcs unless withoutVariables is set, when Response skips this call.
        std::string coded(1, static_cast<char>(arcs[0] * 40 + arcs[1]));
        for (size_t i = 2; i < arcs.size(); ++i) {
            std::string arc(1, static_cast<char>(arcs[i] & 0x7F));
            // Seven bits go into each byte, high group first, with the top bit set on all but the
            // last: 311 = 2 * 128 + 55 becomes 82 37.
            for (uint32_t rest = arcs[i] >> 7; rest != 0; rest >>= 7) {
                arc.insert(arc.begin(), static_cast<char>(0x80 | (rest & 0x7F)));
            }
            coded += arc;
        }
        return Tlv(0x06, coded);
    }
    // The contents of the TLV at position; position moves past it. Empty when malformed.
    static std::string Take(const std::string& message, size_t& position) {
        if (position + 2 > message.size()) {
            return std::string();
        }
        size_t length = static_cast<uint8_t>(message[position + 1]);
        position += 2;
        if (length >= 0x80) {
            const size_t bytes = length & 0x7F;
            length = 0;
            for (size_t i = 0; i < bytes && position < message.size(); ++i, ++position) {
                length = length << 8 | static_cast<uint8_t>(message[position]);
            }
        }
        // A length beyond the end is clipped by substr, and position then lies past the end, where
        // the next call returns empty.
        const std::string contents = message.substr(position, length);
        position += length;
        return contents;
    }
    // The request id of a request message, as coded.
    static std::string RequestId(const std::string& message) {
        size_t position = 0;
        const std::string sequence = Take(message, position);
        position = 0;
        Take(sequence, position);  // version
        Take(sequence, position);  // community
        // The tag is not looked at, so every kind of request is answered alike.
        const std::string pdu = Take(sequence, position);
        position = 0;
        return Take(pdu, position);
    }

    std::string Response(const std::string& requestId, int number) const {
        std::vector<uint32_t> name = answer.name;
        if (answer.counting) {
            name.push_back(static_cast<uint32_t>(number));
        }
        const std::string binding =
            answer.withoutVariables ? std::string()
                                    : Tlv(0x30, ObjectId(name) + Tlv(answer.syntax, answer.value));
        // The client matches a reply to its request by the id, so it is returned byte for byte.
        // The error index is 1 with an error status and 0 without.
        const std::string pdu = Tlv(0x02, requestId) +
                                Tlv(0x02, std::string(1, static_cast<char>(answer.errorStatus))) +
                                Tlv(0x02, std::string(1, answer.errorStatus != 0 ? '\1' : '\0')) +
                                Tlv(0x30, binding);
        return Tlv(0x30, Tlv(0x02, std::string(1, '\0')) + Tlv(0x04, "vantel") + Tlv(0xA2, pdu));
    }

    void Serve() {
        pollfd ready[2]{{socket, POLLIN, 0}, {wake[0], POLLIN, 0}};
        // Without a timeout only a datagram or the wake byte ends the wait; when both are there,
        // the wake byte wins.
        while (::poll(ready, 2, -1) > 0 && (ready[1].revents & POLLIN) == 0) {
            char buffer[2048];
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            const ssize_t count = ::recvfrom(socket, buffer, sizeof buffer, 0,
                                             reinterpret_cast<sockaddr*>(&peer), &size);
            if (count <= 0) {
                continue;
            }
            // Counted before the reply goes out, so a client that has its answer finds it included
            // in Requests().
            const std::string reply =
                Response(RequestId(std::string(buffer, static_cast<size_t>(count))), ++requests);
            ::sendto(socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&peer),
                     size);
        }
    }

    Answer answer;
    int socket = -1;
    int port = 0;
    int wake[2] = {-1, -1};
    std::atomic<int> requests{0};
    std::thread server;
};
