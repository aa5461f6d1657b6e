/*
 * Keeps, for the whole process, a count of socket references per thread and one cached copy of the
 * local host's name and addresses. Both live in a single registry behind one mutex. The host is
 * looked up by the first socket reference or the first getter that needs it, and later calls use
 * the cached copy. An instance owns at most one socket, until TakeSocket moves it out.
 */
#include "network/IpSimpleConnectionBase.h"

#include <map>
#include <mutex>
#include <new>

#include "foundation/DebugTracer.h"
#include "network/IpSimpleConnectionAsyncSocket.h"
#include "platform/sockets/LocalHost.h"
#include "platform/tasking/MessageLoop.h"

namespace {

constexpr const char* kName = "IpSimpleConnectionBase";

// The socket references of the threads and the local host's data.
struct SocketInitRegistry {
    std::mutex lock;
    // An entry stays only while its thread holds at least one reference.
    std::map<platform::ThreadId, int32_t> threads;
    bool initialised = false;
    TextString hostName;
    TextString addressList;
    int32_t addressCount = 0;
};

// Never destroyed: a listener task that still serves its connections while the process exits
// drops its sockets' references after the static objects have gone.
SocketInitRegistry& Registry() {
    alignas(SocketInitRegistry) static unsigned char storage[sizeof(SocketInitRegistry)];
    static SocketInitRegistry* registry = ::new (storage) SocketInitRegistry();
    return *registry;
}

// The caller holds the lock, so other threads that make or drop sockets wait until the lookup is
// done.
void ReadLocalHost(SocketInitRegistry& registry) {
    std::string name = platform::LocalHostName();
    registry.hostName = name.c_str();
    registry.addressList.Clear();
    registry.addressCount = 0;
    for (const std::string& address : platform::HostAddresses(name)) {
        registry.addressList.Append(address.c_str());
        registry.addressList.Append(";");
        ++registry.addressCount;
    }
    // Set last: a lookup cut short by an exception is tried again by the next caller, while one
    // that finds no address still counts as done.
    registry.initialised = true;
}

// Services need the local host's data even when no socket was made yet.
SocketInitRegistry& InitialisedRegistry(std::unique_lock<std::mutex>& held) {
    SocketInitRegistry& registry = Registry();
    held = std::unique_lock(registry.lock);
    if (!registry.initialised) {
        ReadLocalHost(registry);
    }
    return registry;
}

}  // namespace

IpSimpleConnectionBase::IpSimpleConnectionBase() = default;

IpSimpleConnectionBase::IpSimpleConnectionBase(
    std::unique_ptr<IpSimpleConnectionAsyncSocket> newSocket)
    : socket(std::move(newSocket)) {}

// Defined here, where the socket's type is complete, because unique_ptr needs that to delete it.
IpSimpleConnectionBase::~IpSimpleConnectionBase() = default;

std::unique_ptr<IpSimpleConnectionAsyncSocket> IpSimpleConnectionBase::TakeSocket() {
    return std::move(socket);
}

void IpSimpleConnectionBase::PrepareRegistry() {
    Registry();
}

void IpSimpleConnectionBase::CreateAfxSocketInit() {
    FRELK_TRACE(DebugTracer::kNetwork, kName, "CreateAfxSocketInit() - start");
    SocketInitRegistry& registry = Registry();
    std::lock_guard held(registry.lock);
    auto [entry, added] = registry.threads.try_emplace(platform::MessageLoop::CurrentThreadId(), 0);
    ++entry->second;
    // Once for the process: a thread that makes a socket now and then (a SEND each time) would
    // otherwise look its host up at every one.
    if (added && !registry.initialised) {
        ReadLocalHost(registry);
    }
    FRELK_TRACE(DebugTracer::kNetwork, kName, "CreateAfxSocketInit() - end");
}

void IpSimpleConnectionBase::DestroyAfxSocketInit() {
    FRELK_TRACE(DebugTracer::kNetwork, kName, "DestroyAfxSocketInit() - start");
    SocketInitRegistry& registry = Registry();
    std::lock_guard held(registry.lock);
    auto entry = registry.threads.find(platform::MessageLoop::CurrentThreadId());
    // A thread without an entry is left alone. Of two references, the first drop leaves 1 and the
    // second erases the entry; the host data stays cached.
    if (entry != registry.threads.end() && --entry->second < 1) {
        registry.threads.erase(entry);
    }
    FRELK_TRACE(DebugTracer::kNetwork, kName, "DestroyAfxSocketInit() - end");
}

void IpSimpleConnectionBase::GetLocalHostName(TextString& name) {
    std::unique_lock<std::mutex> held;
    name = InitialisedRegistry(held).hostName;
}

void IpSimpleConnectionBase::GetLocalAddressList(TextString& list) {
    std::unique_lock<std::mutex> held;
    list = InitialisedRegistry(held).addressList;
}

int32_t IpSimpleConnectionBase::GetLocalAddressCount() {
    std::unique_lock<std::mutex> held;
    return InitialisedRegistry(held).addressCount;
}

void IpSimpleConnectionBase::GetLocalAddress(TextString& address, int32_t n) {
    TextString list;
    GetLocalAddressList(list);
    address.Clear();
    if (n < 0) {
        return;
    }
    // Find's result is used as a distance from start, and so also as the length of the address.
    // With the list "a;bb;" and n = 1, the first search gives 1 and moves start to 2, the second
    // gives 2, and GetMid(2, 2) yields "bb".
    int start = 0;
    for (int32_t skipped = 0; skipped < n; ++skipped) {
        int end = list.Find(";", start, true);
        if (end < 0) {
            return;
        }
        start += end + 1;
    }
    int end = list.Find(";", start, true);
    if (end >= 0) {
        list.GetMid(start, end, address);
    }
}
