/*
 * Passes a link's bytes through the scrambling objects, or hands back the caller's own buffer
 * where there is none, and builds and checks a 4-byte little-endian label. The label check keeps
 * what it has gathered between calls, so RestartLabelCheck has to run before a new connection's
 * first bytes.
 */
#include "network/IpLinkCoding.h"

#include "foundation/LineScrambler.h"
#include "foundation/LittleEndian.h"

namespace {

constexpr int kLabelLength = 4;

}  // namespace

void IpLinkCoding::SetCoders(LineScrambler* newCoder, LineScrambler* newDecoder) {
    coder = newCoder;
    decoder = newDecoder;
}

void IpLinkCoding::SetSendLabel(bool send, int32_t value) {
    sendLabel = send;
    label = value;
}

void IpLinkCoding::SetCheckLabel(bool check, int32_t expected) {
    checkLabel = check;
    expectedLabel = expected;
}

void IpLinkCoding::RestartLabelCheck() {
    receivedLabel.Clear();
}

bool IpLinkCoding::CodeData(const char* bytes, int length, const char*& out, int& outLength) {
    if (coder == nullptr) {
        out = bytes;
        outLength = length;
    } else {
        out = coder->Encode(bytes, length);
        outLength = coder->GetResultLength();
    }
    return true;
}

bool IpLinkCoding::DecodeData(const char* bytes, int length, const char*& out, int& outLength) {
    if (decoder == nullptr) {
        out = bytes;
        outLength = length;
    } else {
        out = decoder->Decode(bytes, length);
        outLength = decoder->GetResultLength();
    }
    return true;
}

void IpLinkCoding::GetLabel(TextString& out) const {
    out.Clear();
    if (sendLabel) {
        uint8_t bytes[kLabelLength];
        PutLe32(bytes, static_cast<uint32_t>(label));
        out.AssignBytes(bytes, kLabelLength);
    }
}

// True also means "not known yet". If 3 bytes arrive and then 5, the first call stores 3 and
// empties the input; the second takes the 1 missing byte, compares, and leaves 4 bytes for the
// parser.
bool IpLinkCoding::ValidateLabel(TextString& received) {
    // Once the label is whole, later calls find nothing missing and pass it again.
    if (!checkLabel) {
        return true;
    }
    if (receivedLabel.GetLength() + received.GetLength() < kLabelLength) {
        receivedLabel.Append(received);
        received.Clear();
        return true;
    }
    const int missing = kLabelLength - receivedLabel.GetLength();
    receivedLabel.AppendBytes(received.GetText(), missing);
    received.DeleteLeft(missing);
    const auto peerLabel =
        static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(receivedLabel.GetText())));
    // The gathered label is kept after a mismatch, so later calls fail too until
    // RestartLabelCheck.
    if (peerLabel != expectedLabel) {
        return false;
    }
    return true;
}
