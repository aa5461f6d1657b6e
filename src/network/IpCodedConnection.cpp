/*
 * Codes outgoing and decodes incoming bytes when scramblers are set, and handles a four-byte label
 * that can precede the data. ValidateLabel gathers the peer's label across calls and strips it
 * from what it is given; RestartLabelCheck has to come before another label can be checked.
 */
#include "network/IpCodedConnection.h"

#include "foundation/LineScrambler.h"
#include "foundation/LittleEndian.h"

IpCodedConnection::~IpCodedConnection() {
    DestroyEntry();
}

// Only the pointers are kept, so both objects must live as long as they are used here; null passes
// that direction's bytes through unchanged.
void IpCodedConnection::SetCoders(LineScrambler* newCoder, LineScrambler* newDecoder) {
    coder = newCoder;
    decoder = newDecoder;
}

void IpCodedConnection::SetSendLabel(bool send, int32_t value) {
    sendLabel = send;
    label = value;
}

void IpCodedConnection::SetCheckLabel(bool check, int32_t expected) {
    checkLabel = check;
    expectedLabel = expected;
}

void IpCodedConnection::RestartLabelCheck() {
    receivedLabel.Clear();
    labelAccepted = false;
}

bool IpCodedConnection::CodeData(const char* bytes, int length, const char*& out, int& outLength) {
    if (coder == nullptr) {
        out = bytes;
        outLength = length;
    } else {
        out = coder->Encode(bytes, length);
        outLength = coder->GetResultLength();
    }
    return true;
}

bool IpCodedConnection::DecodeData(const char* bytes, int length, const char*& out,
                                   int& outLength) {
    if (decoder == nullptr) {
        out = bytes;
        outLength = length;
    } else {
        out = decoder->Decode(bytes, length);
        outLength = decoder->GetResultLength();
    }
    return true;
}

void IpCodedConnection::GetLabel(TextString& out) {
    out.Clear();
    if (sendLabel) {
        uint8_t bytes[4];
        // Label 1 goes out as the bytes 01 00 00 00.
        PutLe32(bytes, static_cast<uint32_t>(label));
        out.AssignBytes(bytes, 4);
    }
}

bool IpCodedConnection::ValidateLabel(TextString& received) {
    if (!checkLabel || labelAccepted) {
        return true;
    }
    // If 3 bytes arrive and then 5, the first call keeps the 3 and returns true with received
    // emptied; the second takes 1 and leaves 4 as data. True here means not refused yet.
    if (receivedLabel.GetLength() + received.GetLength() < 4) {
        receivedLabel.Append(received);
        received.Clear();
        return true;
    }
    int missing = 4 - receivedLabel.GetLength();
    receivedLabel.AppendBytes(received.GetText(), missing);
    received.DeleteLeft(missing);
    auto peerLabel =
        static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(receivedLabel.GetText())));
    if (peerLabel != expectedLabel) {
        return false;
    }
    labelAccepted = true;
    return true;
}
