#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "programs/network/sap/RfcFrame.h"
#include "support/LoopbackListener.h"

// The gateway's side of the SAP gateway's socket RFC link, for one connection at the listener:
// takes the registration, accepts it, sends the bytes it is given (in pieces, a piece after
// each gap, when a gap is given), hangs up its sending side when asked, and reads what comes
// back until the program closes. Every wait is bounded.
inline void ServeSapGatewayConnection(int listening, const std::string& bytes, bool hangUp,
                                      std::chrono::milliseconds gap = {}) {
    constexpr size_t kPieces = 20;
    constexpr int kWaitMs = 30000;
    const auto read = [](int link, std::string& into) {
        pollfd waiting{link, POLLIN, 0};
        char piece[4096];
        if (poll(&waiting, 1, kWaitMs) != 1) {
            return false;
        }
        const ssize_t received = recv(link, piece, sizeof piece, 0);
        if (received <= 0) {
            return false;
        }
        into.append(piece, static_cast<size_t>(received));
        return true;
    };
    pollfd waiting{listening, POLLIN, 0};
    if (poll(&waiting, 1, kWaitMs) != 1) {
        return;
    }
    const int link = accept(listening, nullptr, nullptr);
    std::string input;
    while (input.size() < RfcFrame::kLengthBytes ||
           input.size() < RfcFrame::kLengthBytes + RfcFrame::PayloadLength(input.data())) {
        if (!read(link, input)) {
            break;
        }
    }
    const std::string answer = RfcFrame().Add("OK").Encode();
    send(link, answer.data(), answer.size(), MSG_NOSIGNAL);
    const size_t piece = gap.count() > 0 ? (bytes.size() + kPieces - 1) / kPieces : bytes.size();
    for (size_t offset = 0; offset < bytes.size(); offset += piece) {
        std::this_thread::sleep_for(gap);
        send(link, bytes.data() + offset, std::min(piece, bytes.size() - offset), MSG_NOSIGNAL);
    }
    if (hangUp) {
        shutdown(link, SHUT_WR);
    }
    while (read(link, input)) {
    }
    close(link);
}

// A gateway on a loopback port of its own that serves one connection so, on a thread.
class LoopbackSapGateway {
public:
    LoopbackSapGateway(std::string bytes, bool hangUp, std::chrono::milliseconds gap = {})
        : thread([this, bytes = std::move(bytes), hangUp, gap] {
              ServeSapGatewayConnection(listener.Descriptor(), bytes, hangUp, gap);
          }) {}
    ~LoopbackSapGateway() { thread.join(); }
    LoopbackSapGateway(const LoopbackSapGateway&) = delete;
    LoopbackSapGateway& operator=(const LoopbackSapGateway&) = delete;

    int Port() const { return listener.Port(); }

private:
    LoopbackListener listener;
    std::thread thread;
};
