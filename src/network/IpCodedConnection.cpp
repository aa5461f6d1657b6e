#include "network/IpCodedConnection.h"

IpCodedConnection::~IpCodedConnection() {
    DestroyEntry();
}

bool IpCodedConnection::CodeData(const char* bytes, int length, const char*& out, int& out_length) {
    return coding.CodeData(bytes, length, out, out_length);
}

bool IpCodedConnection::DecodeData(const char* bytes, int length, const char*& out,
                                   int& out_length) {
    return coding.DecodeData(bytes, length, out, out_length);
}

void IpCodedConnection::GetLabel(TextString& out) {
    coding.GetLabel(out);
}

bool IpCodedConnection::ValidateLabel(TextString& received) {
    return coding.ValidateLabel(received);
}
