/*
 * Passes the caller's calls on to the socket inside the entry, which is built with a pointer to
 * this handle. The default hooks leave the stream unchanged and accept any label. DestroyEntry is
 * final, since no entry is made again: afterwards the calls do nothing or give null, false or an
 * empty value.
 */
#include "network/IpConnectionHandle.h"

#include "network/IpSocketEntry.h"

IpConnectionHandle::IpConnectionHandle() : entry(std::make_unique<IpSocketEntry>(this)) {}

IpConnectionHandle::~IpConnectionHandle() {
    // Does nothing when a subclass's destructor has already destroyed the entry.
    DestroyEntry();
}

bool IpConnectionHandle::CodeData(const char* bytes, int length, const char*& out, int& outLength) {
    // The output is the caller's own buffer, not a copy, so it lasts only as long as the input
    // does.
    out = bytes;
    outLength = length;
    return true;
}

bool IpConnectionHandle::DecodeData(const char* bytes, int length, const char*& out,
                                    int& outLength) {
    out = bytes;
    outLength = length;
    return true;
}

void IpConnectionHandle::GetLabel(TextString& label) {
    label.Clear();
}

bool IpConnectionHandle::ValidateLabel(TextString&) {
    return true;
}

void IpConnectionHandle::Connect(const char* host, int port, std::uint32_t messageId,
                                 platform::WindowHandle window, int blockSize) {
    if (entry) {
        entry->Socket().Connect(host, port, messageId, window, blockSize, 0);
    }
}

void IpConnectionHandle::SendData(std::unique_ptr<IpConnectionData> message, bool textMode) {
    if (entry) {
        entry->Socket().SendData(std::move(message), textMode);
    }
}

std::unique_ptr<IpConnectionData> IpConnectionHandle::ReceiveData(bool textMode) {
    return entry ? entry->Socket().ReceiveData(textMode) : nullptr;
}

void IpConnectionHandle::Close() {
    if (entry) {
        entry->Socket().Close();
    }
}

const TextString& IpConnectionHandle::GetErrorText() const {
    // The result is a reference, so the empty text has to be a member rather than a temporary.
    return entry ? entry->Socket().GetErrorText() : noErrorText;
}

bool IpConnectionHandle::IsConnected() const {
    return entry && entry->Socket().IsConnected();
}

std::chrono::steady_clock::time_point IpConnectionHandle::LastTakingSign() {
    return entry ? entry->Socket().LastTakingSign() : std::chrono::steady_clock::time_point{};
}

void IpConnectionHandle::DestroyEntry() {
    entry.reset();
}
