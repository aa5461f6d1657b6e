/*
 * Scrambles what a broker link sends, unscrambles what it receives and compares the other end's
 * label with the expected one. Sending and receiving have a scrambler of their own, both started
 * from the link's key. The label may arrive in pieces, so it is collected in a buffer that lasts
 * between calls.
 */
#include "network/service/ServiceConnectionSocket.h"

#include "foundation/LittleEndian.h"

namespace {

constexpr int kLabelLength = 4;

}  // namespace

ServiceConnectionSocket::ServiceConnectionSocket(int32_t key, bool brokerSide)
    : coder(key, 0),
      decoder(key, 0),
      ownLabel(brokerSide ? kBrokerLabel : kPeerLabel),
      expectedLabel(brokerSide ? kPeerLabel : kBrokerLabel) {}

bool ServiceConnectionSocket::CodeData(const char* bytes, int length, const char*& out,
                                       int& outLength) {
    out = coder.Encode(bytes, length);
    // The length belongs to the latest result, so it is asked for after the call.
    outLength = coder.GetResultLength();
    return true;
}

bool ServiceConnectionSocket::DecodeData(const char* bytes, int length, const char*& out,
                                         int& outLength) {
    out = decoder.Decode(bytes, length);
    outLength = decoder.GetResultLength();
    return true;
}

void ServiceConnectionSocket::GetLabel(TextString& label) {
    uint8_t bytes[kLabelLength];
    PutLe32(bytes, static_cast<uint32_t>(ownLabel));
    label.AssignBytes(bytes, kLabelLength);
}

bool ServiceConnectionSocket::ValidateLabel(TextString& received) {
    if (labelValidated) {
        return true;
    }
    // With 1 byte held, 3 are missing: a piece of 2 is stored and the label stays open, though the
    // result is true; a piece of 5 completes it and leaves 2 bytes in received.
    const int missing = kLabelLength - labelBuffer.GetLength();
    if (received.GetLength() < missing) {
        labelBuffer.Append(received);
        received.Clear();
        return true;
    }
    labelBuffer.AppendBytes(received.GetText(), missing);
    received.DeleteLeft(missing);
    const auto label =
        static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(labelBuffer.GetText())));
    if (label != expectedLabel) {
        return false;
    }
    labelValidated = true;
    return true;
}
