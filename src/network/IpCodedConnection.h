#pragma once

#include <cstdint>

#include "foundation/TextString.h"
#include "network/IpConnectionHandle.h"

class LineScrambler;

// A connection handle that codes its byte stream with a pair of scrambling objects (none for a
// plain stream) and sends and checks 4-byte labels before the first message.
class IpCodedConnection : public IpConnectionHandle {
public:
    static constexpr int32_t kClientLabel = 0x06B3C57A;
    static constexpr int32_t kServerLabel = 0x0C94D2B8;

    IpCodedConnection() = default;
    ~IpCodedConnection() override;

    // The objects stay the caller's; change them only while the handle is not connected.
    void SetCoders(LineScrambler* coder, LineScrambler* decoder);
    void SetSendLabel(bool send, int32_t label);
    void SetCheckLabel(bool check, int32_t expected);
    // Forgets the label bytes gathered so far, for a new connection.
    void RestartLabelCheck();

    bool CodeData(const char* bytes, int length, const char*& out, int& outLength) override;
    bool DecodeData(const char* bytes, int length, const char*& out, int& outLength) override;
    void GetLabel(TextString& label) override;
    bool ValidateLabel(TextString& received) override;

private:
    LineScrambler* coder = nullptr;
    LineScrambler* decoder = nullptr;
    bool sendLabel = false;
    int32_t label = 0;
    bool checkLabel = false;
    int32_t expectedLabel = 0;
    TextString receivedLabel;
    bool labelAccepted = false;
};
