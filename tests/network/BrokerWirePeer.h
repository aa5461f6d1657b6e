#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "foundation/LineScrambler.h"
#include "foundation/LittleEndian.h"
#include "network/IpConnectionData.h"
#include "network/IpMessageAssembler.h"
#include "network/service/ServiceConnectionSocket.h"
#include "platform/sockets/StreamSocket.h"

// A blocking peer of the broker for tests: speaks a link's coding and labels byte for byte
// over a plain socket, as a provider or a caller written elsewhere would.
class BrokerWirePeer {
public:
    // Bounds only a broken path: a sanitizer build on a loaded machine takes seconds to pass a
    // large message.
    static constexpr int kWaitMs = 60000;

    explicit BrokerWirePeer(int32_t key) : coder(key, 0), decoder(key, 0) {}

    bool Connect(int port) {
        return socket.Connect("127.0.0.1", static_cast<unsigned>(port), kWaitMs) == 0;
    }

    void Send(const IpConnectionData& message) {
        std::string plain;
        if (!labelSent) {
            uint8_t label[4];
            PutLe32(label, static_cast<uint32_t>(ServiceConnectionSocket::kPeerLabel));
            plain.append(reinterpret_cast<const char*>(label), 4);
            labelSent = true;
        }
        message.WritePieces(false, [&plain](const char* bytes, int length) {
            plain.append(bytes, static_cast<size_t>(length));
            return true;
        });
        const char* coded = coder.Encode(plain.data(), static_cast<int32_t>(plain.size()));
        socket.SendAll(coded, static_cast<size_t>(coder.GetResultLength()), kWaitMs);
    }

    // The next message, or null when the broker closed the connection or nothing came in time.
    std::unique_ptr<IpConnectionData> Receive(int waitMs = kWaitMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            if (std::unique_ptr<IpConnectionData> message = Take()) {
                return message;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            char buffer[4096];
            size_t received = 0;
            if (left.count() <= 0 ||
                socket.Receive(buffer, sizeof buffer, received, static_cast<int>(left.count())) !=
                    0 ||
                received == 0) {
                closed = received == 0 && left.count() > 0;
                return nullptr;
            }
            const char* plain = decoder.Decode(buffer, static_cast<int32_t>(received));
            input.Append(plain, decoder.GetResultLength());
        }
    }

    // True once the broker has closed the connection (read to its end).
    bool WaitForClose(int waitMs = kWaitMs) {
        while (Receive(waitMs)) {
        }
        return closed;
    }

    bool LabelSeen() const { return labelChecked; }

private:
    std::unique_ptr<IpConnectionData> Take() {
        std::string& pending = input.PendingInput();
        if (!labelChecked) {
            if (pending.size() < 4) {
                return nullptr;
            }
            if (static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(pending.data()))) !=
                ServiceConnectionSocket::kBrokerLabel) {
                return nullptr;
            }
            pending.erase(0, 4);
            labelChecked = true;
        }
        return input.TakeBinary();
    }

    platform::StreamSocket socket;
    LineScrambler coder;
    LineScrambler decoder;
    IpMessageAssembler input;
    bool labelSent = false;
    bool labelChecked = false;
    bool closed = false;
};
