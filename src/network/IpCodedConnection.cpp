#include "network/IpCodedConnection.h"

IpCodedConnection::~IpCodedConnection() {
    DestroyEntry();
}

bool IpCodedConnection::CodeData(const char* bytes, int length, const char*& out, int& outLength) {
    return coding.CodeData(bytes, length, out, outLength);
}

bool IpCodedConnection::DecodeData(const char* bytes, int length, const char*& out,
                                   int& outLength) {
    return coding.DecodeData(bytes, length, out, outLength);
}

void IpCodedConnection::GetLabel(TextString& out) {
    coding.GetLabel(out);
}

bool IpCodedConnection::ValidateLabel(TextString& received) {
    return coding.ValidateLabel(received);
}
