/*
 * Passes the coding and label hooks of a connection's socket on to the handle given at
 * construction. Arguments and results go through unchanged, so coded bytes, their length and a
 * false result are the handle's own, and no state is kept here besides the pointer.
 */
#include "network/IpSocketEntry.h"

#include "network/IpConnectionHandle.h"

IpSocketEntry::IpSocketEntry(IpConnectionHandle* handle) : socket(handle) {}

IpSocketEntry::HandleSocket::HandleSocket(IpConnectionHandle* handle) : handle(handle) {}

bool IpSocketEntry::HandleSocket::CodeData(const char* bytes, int length, const char*& out,
                                           int& outLength) {
    return handle->CodeData(bytes, length, out, outLength);
}

bool IpSocketEntry::HandleSocket::DecodeData(const char* bytes, int length, const char*& out,
                                             int& outLength) {
    return handle->DecodeData(bytes, length, out, outLength);
}

void IpSocketEntry::HandleSocket::GetLabel(TextString& label) {
    handle->GetLabel(label);
}

bool IpSocketEntry::HandleSocket::ValidateLabel(TextString& received) {
    return handle->ValidateLabel(received);
}
