#pragma once

#include <cstdint>

#include "foundation/TextString.h"

class LineScrambler;

// How one end of a labelled link codes its byte stream: a pair of scrambling objects (none
// for a plain stream), and a 4-byte label sent before the first message and checked at the
// front of the peer's first bytes.
class IpLinkCoding {
public:
    // The objects stay the caller's; change them only while the link is not connected.
    void SetCoders(LineScrambler* newCoder, LineScrambler* newDecoder);
    void SetSendLabel(bool send, int32_t value);
    void SetCheckLabel(bool check, int32_t expected);
    // Forgets the label bytes gathered so far, for a new connection.
    void RestartLabelCheck();

    bool CodeData(const char* bytes, int length, const char*& out, int& outLength);
    bool DecodeData(const char* bytes, int length, const char*& out, int& outLength);
    void GetLabel(TextString& out) const;
    // Gathers the label from the front of the received bytes, which lose them; false when
    // the peer's label is not the expected one.
    bool ValidateLabel(TextString& received);

private:
    LineScrambler* coder = nullptr;
    LineScrambler* decoder = nullptr;
    bool sendLabel = false;
    int32_t label = 0;
    bool checkLabel = false;
    int32_t expectedLabel = 0;
    TextString receivedLabel;
};
