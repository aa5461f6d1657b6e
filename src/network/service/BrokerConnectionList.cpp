/*
 * Owns the broker's peers from acceptance until their sockets close, and routes notifications to
 * them. Dispatch finds a peer by connection id, checks its serial and passes the code to
 * HandleNotification; a false result there leads to RemoveConnection. That either releases the
 * peer at once or parks it in the closing list, where DispatchToClosing waits for its output to go
 * out. A place in the shared count is taken in Add and given back when the peer is destroyed.
 */
#include "network/service/BrokerConnectionList.h"

#include <algorithm>
#include <string>
#include <vector>

#include "network/IpNotifyTarget.h"
#include "network/IpSimpleConnectionServer.h"
#include "network/service/BrokerConnection.h"
#include "platform/sockets/DescriptorLimit.h"
#include "platform/tasking/MessageLoop.h"

namespace {

constexpr int kBlockSize = 4096;
// Peers of both ports together; each holds one descriptor, and a quarter of the process's
// descriptors stay for everything else.
constexpr int32_t kMaxConnections = 1000;

// Dividing first rounds down: 1024 descriptors give 768 connections, 4096 would give 3072 and are
// cut to 1000, and a limit below 4 still gives 1.
int32_t ConnectionLimit() {
    return std::clamp(platform::OpenDescriptorLimit() / 4 * 3, 1, kMaxConnections);
}

}  // namespace

BrokerConnectionList::BrokerConnectionList(Logger log, bool quiet, Clock clock)
    : log(std::move(log)),
      quiet(quiet),
      clock(std::move(clock)),
      count(std::make_shared<IpConnectionCount>(ConnectionLimit())) {}

BrokerConnectionList::~BrokerConnectionList() {
    RemoveAll();
}

void BrokerConnectionList::Add(std::unique_ptr<BrokerConnection> peer,
                               IpSimpleConnectionServer& listener, bool isProvider) {
    // The reference stays valid after the pointer has moved into the list, as the peer itself does
    // not move.
    BrokerConnection& added = *peer;
    if (isProvider) {
        peers.push_front(std::move(peer));
    } else {
        peers.push_back(std::move(peer));
    }
    count->AddTask();
    // The id must be set before Accept, which passes it to the socket as the message of the peer's
    // notifications.
    added.SetConnectionId(TakeConnectionId());
    added.GetSocket().Accept(listener, static_cast<std::uint32_t>(added.GetConnectionId()), 0,
                             kBlockSize, platform::MessageLoop::CurrentThreadId());
}

BrokerConnection* BrokerConnectionList::FindById(int32_t id) const {
    for (const auto& peer : peers) {
        if (peer->GetConnectionId() == id) {
            return peer.get();
        }
    }
    return nullptr;
}

BrokerConnection* BrokerConnectionList::FindBySerial(int32_t serial) const {
    for (const auto& peer : peers) {
        if (peer->GetSerial() == serial) {
            return peer.get();
        }
    }
    return nullptr;
}

std::unique_ptr<IpConnectionData> BrokerConnectionList::FindStatusAnswer(
    const TextString& service, const TextString& password) const {
    // The first match answers whether it is ready or not. As new providers go to the front, the
    // newest one with this service and password speaks for it.
    for (const auto& peer : peers) {
        if (peer->Matches(service, password)) {
            return peer->GetStatusAnswer();
        }
    }
    return nullptr;
}

BrokerConnection* BrokerConnectionList::FindReadyProvider(const TextString& service,
                                                          const TextString& password) const {
    for (const auto& peer : peers) {
        // Unlike the status search, this one passes over matching providers that are busy, so an
        // older one can take the call.
        if (peer->Matches(service, password) && peer->IsReady()) {
            return peer.get();
        }
    }
    return nullptr;
}

// A peer never leaves the list while it serves or is served, so the walk stays valid.
void BrokerConnectionList::RetryAll() {
    for (const auto& peer : peers) {
        peer->TryServe();
    }
}

void BrokerConnectionList::RemoveConnection(BrokerConnection* peer) {
    auto found = std::find_if(peers.begin(), peers.end(),
                              [peer](const auto& item) { return item.get() == peer; });
    // The pointer is only compared, so removing a peer that has already left the list does
    // nothing.
    if (found == peers.end()) {
        return;
    }
    // The peer leaves the list before anything else happens to it, so lookups by id or serial no
    // longer find it, even while it waits in the closing list.
    std::unique_ptr<BrokerConnection> removed = std::move(*found);
    peers.erase(found);
    if (!quiet && !removed->IsDisconnectLogged()) {
        TextString line(removed->GetName());
        line.Append(" disconnected");
        Log(line);
    }
    ServiceConnectionSocket& socket = removed->GetSocket();
    // Destroying the peer closes its socket, so a connected peer with unsent bytes is kept until
    // the sent notification reports that none are left. Its id is not freed meanwhile, and no new
    // peer can receive its notifications.
    if (socket.IsConnected() && socket.GetUnsentBytes() > 0) {
        socket.NotifyWhenSent();
        closing.push_back(std::move(removed));
        return;
    }
    Release(std::move(removed));
}

// Closes every peer without waiting for unsent output. Peers in the closing list still hold a
// place in the count, so both loops give places back.
void BrokerConnectionList::RemoveAll() {
    while (!peers.empty()) {
        peers.pop_front();
        count->RemoveTask();
    }
    while (!closing.empty()) {
        closing.pop_front();
        count->RemoveTask();
    }
}

void BrokerConnectionList::Release(std::unique_ptr<BrokerConnection> peer) {
    // The id is read before the peer is destroyed, and the place in the count is freed only after
    // the socket has closed.
    freeIds.push_back(peer->GetConnectionId());
    peer.reset();
    count->RemoveTask();
}

// A peer's time-out may remove the provider that served it, so each peer is looked up again
// by its serial before it is checked.
void BrokerConnectionList::CheckTimeouts() {
    const int64_t now = Now();
    std::vector<int32_t> serials;
    serials.reserve(peers.size());
    for (const auto& peer : peers) {
        serials.push_back(peer->GetSerial());
    }
    for (int32_t serial : serials) {
        BrokerConnection* peer = FindBySerial(serial);
        if (peer == nullptr || !peer->IsTimedOut(now)) {
            continue;
        }
        // The text is sent before the removal, which sees the unsent bytes and keeps the socket
        // open for them.
        peer->SendText("ERROR timed out");
        TextString line(peer->GetName());
        line.Append(" timed out");
        LogUnlessQuiet(line);
        RemoveConnection(peer);
    }
}

bool BrokerConnectionList::HandleNotification(BrokerConnection& peer, int32_t code) {
    switch (code) {
        case IpNotifyTarget::kData:
            // One notification may stand for several messages, so they are read until none is
            // left. The first one the peer refuses ends the reading, and the caller removes the
            // peer.
            while (std::unique_ptr<IpConnectionData> message =
                       peer.GetSocket().ReceiveData(false)) {
                if (!peer.OnReceive(std::move(message))) {
                    return false;
                }
            }
            return true;
        case IpNotifyTarget::kError: {
            TextString line(peer.GetName());
            line.Append(" error: ");
            line.Append(peer.GetSocket().GetErrorText());
            LogUnlessQuiet(line);
            peer.OnPartnerGone();
            return false;
        }
        case IpNotifyTarget::kPartnerClosed:
            // OnPartnerGone runs while the peer is still in the list; the removal follows from the
            // false result.
            peer.OnPartnerGone();
            if (!quiet && !peer.IsDisconnectLogged()) {
                TextString line(peer.GetName());
                line.Append(" disconnected");
                Log(line);
                // RemoveConnection would otherwise log the same line a second time.
                peer.SetDisconnectLogged();
            }
            return false;
        default:
            return true;
    }
}

bool BrokerConnectionList::Dispatch(std::uint32_t message, std::uint64_t code,
                                    std::int64_t serial) {
    BrokerConnection* peer = FindById(static_cast<int32_t>(message));
    if (peer == nullptr) {
        return DispatchToClosing(message, code, serial);
    }
    // A notification of a removed peer whose id has been given to a new one is dropped.
    if (peer->GetSerial() == serial && !HandleNotification(*peer, static_cast<int32_t>(code))) {
        RemoveConnection(peer);
    }
    return true;
}

// A peer that has ended its stream may still read what is sent to it; a report of an earlier
// send may still come while bytes wait.
bool BrokerConnectionList::DispatchToClosing(std::uint32_t message, std::uint64_t code,
                                             std::int64_t serial) {
    auto found = std::find_if(closing.begin(), closing.end(), [&](const auto& peer) {
        return peer->GetConnectionId() == static_cast<int32_t>(message) &&
               peer->GetSerial() == serial;
    });
    if (found == closing.end()) {
        // False here makes Dispatch report that the message belongs to no peer, and the message
        // loop passes it on.
        return false;
    }
    const ServiceConnectionSocket& socket = (*found)->GetSocket();
    // Other codes, and a sent report while bytes still wait, leave the peer in place but count as
    // handled.
    if (code == IpNotifyTarget::kError ||
        (code == IpNotifyTarget::kSent && socket.GetUnsentBytes() == 0)) {
        std::unique_ptr<BrokerConnection> ended = std::move(*found);
        closing.erase(found);
        Release(std::move(ended));
    }
    return true;
}

void BrokerConnectionList::LogDroppedRequests() const {
    if (droppedRequests > 0) {
        TextString line("Requests dropped as their callers had gone: ");
        line.Append(std::to_string(droppedRequests).c_str());
        Log(line);
    }
}

void BrokerConnectionList::LogUnlessQuiet(const TextString& text) const {
    if (!quiet) {
        Log(text);
    }
}

int32_t BrokerConnectionList::TakeConnectionId() {
    // New numbers are drawn only when no freed id waits. With 1002 to 1004 given out and 1004 then
    // 1002 freed, the next peers get 1004, 1002 and 1005.
    if (!freeIds.empty()) {
        const int32_t id = freeIds.front();
        freeIds.pop_front();
        return id;
    }
    return nextId++;
}
