#include "network/IpListenerTask.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "foundation/MultiTaskingBase.h"
#include "network/GetIpErrorMessage.h"
#include "network/IpNotifyTarget.h"
#include "platform/sockets/DescriptorLimit.h"
#include "platform/sockets/SocketError.h"

namespace {

int32_t ConnectionLimit() {
    const int usable = platform::OpenDescriptorLimit() / 4 * 3;
    return std::clamp(usable / IpListenerTask::kDescriptorsPerConnection, 1,
                      IpListenerTask::kMaxConnections);
}

}  // namespace

IpListenerTask::IpListenerTask(IpListener* owner, int port, IpListener::Factory factory,
                               void* factoryArgument, int32_t codingKey, const char* bindAddress)
    : server(std::make_unique<IpServerHandle>()),
      owner(owner),
      simpleMode(owner->simpleMode),
      factory(factory),
      factoryArgument(factoryArgument),
      codingKey(codingKey),
      bindAddress(bindAddress),
      port(port),
      connectionCount(std::make_shared<IpConnectionCount>(ConnectionLimit())) {}

bool IpListenerTask::StartTask() {
    server->Listen(bindAddress.GetText(), port, kNotifyMessage, 0, connectionCount);
    return true;
}

void IpListenerTask::EndTask() {
    if (!startReported) {
        ReportStart("The listener ended before it listened");
    }
    // Closed before the listener learns of the end, which may start another on the port.
    server.reset();
    owner->stopped.SetState();
}

bool IpListenerTask::HandleMessage(const platform::Message& message) {
    if (message.message != kNotifyMessage) {
        return false;
    }
    switch (static_cast<int32_t>(message.wParam)) {
        case IpNotifyTarget::kListening:
            ReportStart("");
            return true;
        case IpNotifyTarget::kError:
            if (startReported) {
                ReportUnserved(server->GetErrorText());
            }
            ReportStart(server->GetErrorText());
            return true;
        case IpNotifyTarget::kConnectionWaiting:
            StartConnectionTask();
            return true;
        default:
            return false;
    }
}

// Only the first outcome reaches the listener, which reads its error text after the start.
void IpListenerTask::ReportStart(const char* errorText) {
    if (startReported) {
        return;
    }
    startReported = true;
    owner->errorText = errorText;
    owner->started.SetState();
}

void IpListenerTask::StartConnectionTask() {
    IpConnectionTask* task = factory(factoryArgument);
    if (task == nullptr) {
        server->RefuseWaitingConnection();
        return;
    }
    task->Prepare(server->GetEntry(), simpleMode, codingKey, connectionCount);
    try {
        MultiTaskingBase::StartUserTask(task);
    } catch (const std::system_error& error) {
        server->RefuseWaitingConnection();
        TextString reason;
        GetIpErrorMessage(reason, platform::SocketErrorFromErrno(error.code().value()));
        ReportUnserved(reason.GetText());
    }
}

void IpListenerTask::ReportUnserved(const char* reason) const {
    std::fprintf(stderr, "Listener on port %d cannot serve a client: %s\n", port, reason);
}
