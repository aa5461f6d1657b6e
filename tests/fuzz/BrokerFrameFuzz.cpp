// Feeds arbitrary bytes to the broker's receiving side: the link's decoder and label check,
// the message reassembly (pieces of a size taken from the first byte) and a provider's and a
// caller's handling of every message that comes out. The second byte's low bit picks the link.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "network/IpMessageAssembler.h"
#include "network/service/BrokerConnectionList.h"
#include "network/service/Provider.h"
#include "network/service/User.h"

namespace {

// The socket's hooks, reached without a connection.
class FrameDecoder : public ServiceConnectionSocket {
public:
    using ServiceConnectionSocket::ServiceConnectionSocket;

    // False once the peer's label is refused.
    bool Feed(const char* bytes, int length, IpMessageAssembler& input) {
        const char* decoded = nullptr;
        int decodedLength = 0;
        DecodeData(bytes, length, decoded, decodedLength);
        TextString received;
        received.AssignBytes(decoded, decodedLength);
        if (!ValidateLabel(received)) {
            return false;
        }
        input.Append(received.GetText(), received.GetLength());
        return true;
    }
};

BrokerConnectionList& Connections() {
    static BrokerConnectionList connections([](const TextString&) {}, true, [] { return 0; });
    return connections;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const size_t chunk = 1 + data[0] % 64;
    const bool providerLink = (data[1] & 1) != 0;
    const auto* input = reinterpret_cast<const char*>(data + 2);
    const size_t length = size - 2;

    FrameDecoder decoder(providerLink ? ServiceConnectionSocket::kProviderLinkKey
                                      : ServiceConnectionSocket::kCallerLinkKey,
                         true);
    IpMessageAssembler messages;
    std::unique_ptr<BrokerConnection> peer;
    auto newPeer = [&]() -> std::unique_ptr<BrokerConnection> {
        if (providerLink) {
            return std::make_unique<Provider>(Connections());
        }
        return std::make_unique<User>(Connections(), 0);
    };
    peer = newPeer();
    for (size_t position = 0; position < length; position += chunk) {
        const int piece = static_cast<int>(length - position < chunk ? length - position : chunk);
        if (!decoder.Feed(input + position, piece, messages)) {
            return 0;
        }
        while (std::unique_ptr<IpConnectionData> message = messages.TakeBinary()) {
            if (!peer->OnReceive(std::move(message))) {
                peer = newPeer();
            }
            peer->GetStatusAnswer();
            if (auto* user = dynamic_cast<User*>(peer.get())) {
                user->TakeRequest();
            }
        }
        if (messages.Failed()) {
            return 0;
        }
    }
    return 0;
}
