#include "network/IpConnectionHandle.h"

#include "network/IpNetworkManager.h"
#include "network/IpNetworkRequest.h"
#include "network/IpNetworkTask.h"
#include "network/IpSocketEntry.h"
#include "platform/tasking/MessageLoop.h"
#include "platform/tasking/WaitObject.h"

IpConnectionHandle::IpConnectionHandle() {
    Request(IpNetworkTask::kCreateSocket, creationEvent);
}

IpConnectionHandle::~IpConnectionHandle() {
    DestroyEntry();
}

bool IpConnectionHandle::CodeData(const char* bytes, int length, const char*& out, int& outLength) {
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
    IpNetworkManager* manager = IpNetworkManager::Instance();
    if (entry == nullptr || manager == nullptr) {
        return;
    }
    IpNetworkRequest* request = manager->AcquireRequest();
    request->kind = IpNetworkRequest::kConnect;
    request->socket = entry;
    request->text = host;
    request->port = port;
    request->messageId = messageId;
    request->window = window;
    request->blockSize = blockSize;
    request->callerThread = platform::MessageLoop::CurrentThreadId();
    manager->Issue(request, false);
}

void IpConnectionHandle::SendData(std::unique_ptr<IpConnectionData> message, bool textMode) {
    IpNetworkManager* manager = IpNetworkManager::Instance();
    if (entry == nullptr || !message || manager == nullptr) {
        return;
    }
    IpNetworkRequest* request = manager->AcquireRequest();
    request->kind = IpNetworkRequest::kSend;
    request->socket = entry;
    request->message = std::move(message);
    request->textMode = textMode;
    manager->Issue(request, true);
}

std::unique_ptr<IpConnectionData> IpConnectionHandle::ReceiveData(bool textMode) {
    received.reset();
    Request(textMode ? IpNetworkTask::kReceiveText : IpNetworkTask::kReceiveBinary, receiveEvent);
    return std::move(received);
}

void IpConnectionHandle::Close() {
    Request(IpNetworkTask::kCloseSocket, closeEvent);
}

const TextString& IpConnectionHandle::GetErrorText() {
    Request(IpNetworkTask::kSocketErrorText, errorEvent);
    return errorText;
}

bool IpConnectionHandle::IsConnected() const {
    return entry != nullptr && entry->Socket().IsConnected();
}

void IpConnectionHandle::DestroyEntry() {
    if (entry != nullptr) {
        Request(IpNetworkTask::kDestroySocket, destroyEvent);
        entry = nullptr;
    }
}

void IpConnectionHandle::Request(std::uint64_t command, MultiTaskingEvent& done) {
    if (command != IpNetworkTask::kCreateSocket && entry == nullptr) {
        return;
    }
    IpNetworkManager* manager = IpNetworkManager::Instance();
    if (manager == nullptr) {
        return;
    }
    done.ResetState();
    if (manager->Post(command, reinterpret_cast<std::int64_t>(this))) {
        IpNetworkManager::WaitForAnswer(done);
    }
}
