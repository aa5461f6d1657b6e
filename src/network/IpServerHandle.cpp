/*
 * Lets a caller use a server entry through commands posted to the network task, with the handle's
 * own address or a request record as parameter. Construction, destruction and GetErrorText wait on
 * an event of their own, while Listen and RefuseWaitingConnection return without an answer.
 */
#include "network/IpServerHandle.h"

#include "network/IpNetworkManager.h"
#include "network/IpNetworkRequest.h"
#include "network/IpNetworkTask.h"
#include "platform/tasking/MessageLoop.h"
#include "platform/tasking/WaitObject.h"

IpServerHandle::IpServerHandle() {
    IpNetworkManager* manager = IpNetworkManager::Instance();
    if (manager != nullptr &&
        manager->Post(IpNetworkTask::kCreateServer, reinterpret_cast<std::int64_t>(this))) {
        IpNetworkManager::WaitForAnswer(creationEvent);
    }
}

IpServerHandle::~IpServerHandle() {
    IpNetworkManager* manager = IpNetworkManager::Instance();
    // The posted command holds this object's address, so the destructor stays until it is answered
    // or the network task has ended.
    if (entry != nullptr && manager != nullptr &&
        manager->Post(IpNetworkTask::kDestroyServer, reinterpret_cast<std::int64_t>(this))) {
        IpNetworkManager::WaitForAnswer(destroyEvent);
    }
}

void IpServerHandle::Listen(const char* bindAddress, int port, std::uint32_t messageId,
                            std::uint32_t window, std::shared_ptr<IpConnectionCount> count) {
    IpNetworkManager* manager = IpNetworkManager::Instance();
    if (entry == nullptr || manager == nullptr) {
        return;
    }
    // Taken only after the checks: AcquireRequest counts this caller as an issuer, and only Issue
    // counts it out again.
    IpNetworkRequest* request = manager->AcquireRequest();
    request->kind = IpNetworkRequest::kListen;
    request->server = entry;
    request->text = bindAddress;
    request->port = port;
    request->messageId = messageId;
    request->window = window;
    request->connectionCount = std::move(count);
    // Read here because on the network task the same call would give that task's own thread.
    request->callerThread = platform::MessageLoop::CurrentThreadId();
    manager->Issue(request, false);
}

const TextString& IpServerHandle::GetErrorText() {
    IpNetworkManager* manager = IpNetworkManager::Instance();
    if (entry == nullptr || manager == nullptr) {
        return errorText;
    }
    // Reset before posting, since a later reset could wipe out an answer that has already come. If
    // nothing is posted, the text from before is returned.
    errorEvent.ResetState();
    if (manager->Post(IpNetworkTask::kServerErrorText, reinterpret_cast<std::int64_t>(this))) {
        IpNetworkManager::WaitForAnswer(errorEvent);
    }
    return errorText;
}

void IpServerHandle::RefuseWaitingConnection() {
    IpNetworkManager* manager = IpNetworkManager::Instance();
    if (entry != nullptr && manager != nullptr) {
        manager->Post(IpNetworkTask::kRefuseConnection, reinterpret_cast<std::int64_t>(this));
    }
}
