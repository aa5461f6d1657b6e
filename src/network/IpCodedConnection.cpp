#include "network/IpCodedConnection.h"

#include "foundation/LineScrambler.h"
#include "foundation/LittleEndian.h"

IpCodedConnection::~IpCodedConnection() {
    DestroyEntry();
}

void IpCodedConnection::SetCoders(LineScrambler* new_coder, LineScrambler* new_decoder) {
    coder = new_coder;
    decoder = new_decoder;
}

void IpCodedConnection::SetSendLabel(bool send, int32_t value) {
    send_label = send;
    label = value;
}

void IpCodedConnection::SetCheckLabel(bool check, int32_t expected) {
    check_label = check;
    expected_label = expected;
}

void IpCodedConnection::RestartLabelCheck() {
    received_label.Clear();
    label_accepted = false;
}

bool IpCodedConnection::CodeData(const char* bytes, int length, const char*& out, int& out_length) {
    if (coder == nullptr) {
        out = bytes;
        out_length = length;
    } else {
        out = coder->Encode(bytes, length);
        out_length = coder->GetResultLength();
    }
    return true;
}

bool IpCodedConnection::DecodeData(const char* bytes, int length, const char*& out,
                                   int& out_length) {
    if (decoder == nullptr) {
        out = bytes;
        out_length = length;
    } else {
        out = decoder->Decode(bytes, length);
        out_length = decoder->GetResultLength();
    }
    return true;
}

void IpCodedConnection::GetLabel(TextString& out) {
    out.Clear();
    if (send_label) {
        uint8_t bytes[4];
        PutLe32(bytes, static_cast<uint32_t>(label));
        out.AssignBytes(bytes, 4);
    }
}

bool IpCodedConnection::ValidateLabel(TextString& received) {
    if (!check_label || label_accepted) {
        return true;
    }
    if (received_label.GetLength() + received.GetLength() < 4) {
        received_label.Append(received);
        received.Clear();
        return true;
    }
    int missing = 4 - received_label.GetLength();
    received_label.AppendBytes(received.GetText(), missing);
    received.DeleteLeft(missing);
    auto peer_label =
        static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(received_label.GetText())));
    if (peer_label != expected_label) {
        return false;
    }
    label_accepted = true;
    return true;
}
