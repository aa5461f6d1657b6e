#pragma once

#include <condition_variable>
#include <mutex>

#include "foundation/LinkedList.h"
#include "foundation/MultiTaskingEvent.h"
#include "foundation/MultiTaskingLock.h"

class IpNetworkRequest;
class IpNetworkTask;

// The process's one network task, started on first use, and the pool of request records.
class IpNetworkManager {
public:
    // The process's manager; null once it has been destroyed at the process's end, when
    // handles that are still left do nothing.
    static IpNetworkManager* Instance();

    // The running network task, started and waited for on the first call.
    IpNetworkTask* GetTask();
    // Posts the command to the network task unless it has ended; false when nothing was posted.
    bool Post(std::uint64_t command, std::int64_t parameter);
    // Waits for the answer to a posted command; gives up once the network task has ended.
    static void WaitForAnswer(MultiTaskingEvent& done);

    // Every acquired request is issued.
    IpNetworkRequest* AcquireRequest();
    void ReleaseRequest(IpNetworkRequest* request);

    // Posts the request to the network task; a waiting kind returns the record to the pool
    // after the work, any other kind leaves that to the network task.
    void Issue(IpNetworkRequest* request, bool wait);

    IpNetworkManager(const IpNetworkManager&) = delete;
    IpNetworkManager& operator=(const IpNetworkManager&) = delete;

private:
    IpNetworkManager();
    ~IpNetworkManager();

    void LeaveIssue();

    MultiTaskingLock startLock;
    IpNetworkTask* task = nullptr;
    MultiTaskingLock poolLock;
    LinkedList freeRequests;
    LinkedList busyRequests;
    // Callers between AcquireRequest and the end of Issue, which may still use their record:
    // the records are freed only once none is left.
    std::mutex issuersLock;
    std::condition_variable issuersLeft;
    int issuers = 0;
};

// The local host's data, read on the network task.
int32_t GetLocalAddressCount();
void GetLocalHostName(class TextString& name);
// Address number n, counted from 0; empty beyond the list.
void GetLocalAddress(class TextString& address, int32_t n);
