#pragma once

#include <cstdint>

#include "foundation/LineScrambler.h"
#include "foundation/TextString.h"
#include "network/IpSimpleConnectionSocket.h"

// The connection socket of both links of the service broker: every byte is scrambled with the
// link's key, and each end sends its 4-byte label first and accepts the connection only when
// the peer's label comes first. One object serves one connection.
class ServiceConnectionSocket : public IpSimpleConnectionSocket {
public:
    static constexpr int32_t kProviderLinkKey = 0x3E7A1D4;
    static constexpr int32_t kCallerLinkKey = 0x47F0B92;
    static constexpr int32_t kPeerLabel = 0x06B3C57A;
    static constexpr int32_t kBrokerLabel = 0x0C94D2B8;

    // The broker side sends the broker's label and expects the peer's; the peer side the
    // other way round.
    ServiceConnectionSocket(int32_t key, bool brokerSide);

    bool IsLabelValidated() const { return labelValidated; }

protected:
    bool CodeData(const char* bytes, int length, const char*& out, int& outLength) override;
    bool DecodeData(const char* bytes, int length, const char*& out, int& outLength) override;
    void GetLabel(TextString& label) override;
    bool ValidateLabel(TextString& received) override;

private:
    LineScrambler coder;
    LineScrambler decoder;
    const int32_t ownLabel;
    const int32_t expectedLabel;
    TextString labelBuffer;
    bool labelValidated = false;
};
