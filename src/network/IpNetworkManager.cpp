#include "network/IpNetworkManager.h"

#include <atomic>
#include <chrono>
#include <system_error>

#include "foundation/MultiTaskingBase.h"

#include "network/IpNetworkRequest.h"
#include "network/IpNetworkTask.h"
#include "network/IpSimpleConnectionBase.h"
#include "platform/tasking/MessageLoop.h"
#include "platform/tasking/WaitObject.h"

namespace {

std::atomic<bool> managerDestroyed{false};

}  // namespace

IpNetworkManager* IpNetworkManager::Instance() {
    if (managerDestroyed.load(std::memory_order_acquire)) {
        return nullptr;
    }
    static IpNetworkManager manager;
    return &manager;
}

// The socket registry and the task registry are made first, so that they outlive the manager,
// which ends the network task when the process ends.
IpNetworkManager::IpNetworkManager() {
    IpSimpleConnectionBase::PrepareRegistry();
    MultiTaskingBase::GetInstance();
}

IpNetworkManager::~IpNetworkManager() {
    // The task returns records to the pool, so it ends before the pool goes.
    if (task != nullptr) {
        MultiTaskingBase::RemoveUserTask(task);
    }
    managerDestroyed.store(true, std::memory_order_release);
    // A caller that waits for the ended task sees its end within one wait slice.
    constexpr auto kIssuersWait = std::chrono::seconds(10);
    std::unique_lock guard(issuersLock);
    issuersLeft.wait_for(guard, kIssuersWait, [this] { return issuers == 0; });
}

IpNetworkTask* IpNetworkManager::GetTask() {
    startLock.WaitForState(platform::INFINITE);
    try {
        if (task == nullptr) {
            // Deleted by the start when no thread can be made for it.
            auto* starting = new IpNetworkTask();
            MultiTaskingBase::StartUserTask(starting);
            starting->WaitUntilStarted();
            task = starting;
        }
    } catch (const std::system_error&) {
        startLock.SetState();
        throw;
    }
    IpNetworkTask* running = task;
    startLock.SetState();
    return running;
}

IpNetworkRequest* IpNetworkManager::AcquireRequest() {
    {
        std::lock_guard guard(issuersLock);
        ++issuers;
    }
    poolLock.WaitForState(platform::INFINITE);
    std::unique_ptr<ListItem> record = freeRequests.RemoveHead();
    if (!record) {
        record = std::make_unique<IpNetworkRequest>();
    }
    auto* request = static_cast<IpNetworkRequest*>(record.get());
    busyRequests.AddTail(std::move(record));
    poolLock.SetState();
    return request;
}

void IpNetworkManager::ReleaseRequest(IpNetworkRequest* request) {
    request->message.reset();
    request->resultText = nullptr;
    request->resultNumber = nullptr;
    request->socket = nullptr;
    request->server = nullptr;
    request->connectionCount.reset();
    poolLock.WaitForState(platform::INFINITE);
    freeRequests.AddTail(busyRequests.Remove(request));
    poolLock.SetState();
}

void IpNetworkManager::Issue(IpNetworkRequest* request, bool wait) {
    if (wait) {
        request->done.ResetState();
    }
    try {
        if (!Post(IpNetworkTask::kRequest, reinterpret_cast<std::int64_t>(request))) {
            ReleaseRequest(request);
        } else if (wait) {
            WaitForAnswer(request->done);
            ReleaseRequest(request);
        }
    } catch (const std::system_error&) {
        ReleaseRequest(request);
        LeaveIssue();
        throw;
    }
    LeaveIssue();
}

// Notified under the lock: the manager's destructor may end as soon as it sees no issuer, and
// its condition must still be there while it is notified.
void IpNetworkManager::LeaveIssue() {
    std::lock_guard guard(issuersLock);
    --issuers;
    issuersLeft.notify_all();
}

bool IpNetworkManager::Post(std::uint64_t command, std::int64_t parameter) {
    return IpNetworkTask::PostWhileRunning(GetTask(), command, parameter);
}

void IpNetworkManager::WaitForAnswer(MultiTaskingEvent& done) {
    constexpr std::uint32_t kWaitSliceMilliseconds = 100;
    while (!done.WaitForState(kWaitSliceMilliseconds)) {
        if (IpNetworkTask::HasEnded()) {
            return;
        }
    }
}

int32_t GetLocalAddressCount() {
    IpNetworkManager* manager = IpNetworkManager::Instance();
    int32_t count = 0;
    if (manager == nullptr) {
        return count;
    }
    IpNetworkRequest* request = manager->AcquireRequest();
    request->kind = IpNetworkRequest::kLocalAddressCount;
    request->resultNumber = &count;
    manager->Issue(request, true);
    return count;
}

void GetLocalHostName(TextString& name) {
    IpNetworkManager* manager = IpNetworkManager::Instance();
    name.Clear();
    if (manager == nullptr) {
        return;
    }
    IpNetworkRequest* request = manager->AcquireRequest();
    request->kind = IpNetworkRequest::kLocalHostName;
    request->resultText = &name;
    manager->Issue(request, true);
}

void GetLocalAddress(TextString& address, int32_t n) {
    IpNetworkManager* manager = IpNetworkManager::Instance();
    address.Clear();
    if (manager == nullptr) {
        return;
    }
    IpNetworkRequest* request = manager->AcquireRequest();
    request->kind = IpNetworkRequest::kLocalAddress;
    request->addressIndex = n;
    request->resultText = &address;
    manager->Issue(request, true);
}
