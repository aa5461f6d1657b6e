#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>

#include "foundation/TextString.h"
#include "network/IpConnectionCount.h"
#include "network/IpConnectionData.h"

class BrokerConnection;
class IpSimpleConnectionServer;

// All peers of the broker: providers at the head, newest first; callers at the tail, oldest
// first. Gives each peer a connection id (the thread message of its notifications), starting
// at kFirstConnectionId and reusing freed ids oldest first. Lives on the broker's thread.
//
// A removed peer whose last messages have not all gone out yet stays open, apart from the
// list, until they have (or cannot: an error, or the peer taking nothing for the stall limit);
// it keeps its id and its place in the count meanwhile.
class BrokerConnectionList {
public:
    static constexpr int32_t kFirstConnectionId = 1002;
    // Whole seconds; the broker's clock for deadlines.
    using Clock = std::function<int64_t()>;
    using Logger = std::function<void(const TextString& text)>;

    BrokerConnectionList(Logger log, bool quiet, Clock clock);
    ~BrokerConnectionList();
    BrokerConnectionList(const BrokerConnectionList&) = delete;
    BrokerConnectionList& operator=(const BrokerConnectionList&) = delete;

    // Accepts the connection waiting at the listener into the peer; a peer for which the
    // count has no room is closed at once.
    void Add(std::unique_ptr<BrokerConnection> peer, IpSimpleConnectionServer& listener,
             bool isProvider);
    BrokerConnection* FindById(int32_t id) const;
    BrokerConnection* FindBySerial(int32_t serial) const;
    std::unique_ptr<IpConnectionData> FindStatusAnswer(const TextString& service,
                                                       const TextString& password) const;
    BrokerConnection* FindReadyProvider(const TextString& service,
                                        const TextString& password) const;
    void RetryAll();
    void RemoveConnection(BrokerConnection* peer);
    void RemoveAll();
    void CheckTimeouts();
    // False when the peer must be removed.
    bool HandleNotification(BrokerConnection& peer, int32_t code);
    // A thread message of the broker's loop: the notification of a peer, whose serial rides
    // in the parameter. False when the message is not a peer's.
    bool Dispatch(std::uint32_t message, std::uint64_t code, std::int64_t serial);

    int64_t Now() const { return clock(); }
    bool IsQuiet() const { return quiet; }
    void Log(const TextString& text) const { log(text); }
    void LogUnlessQuiet(const TextString& text) const;
    // A caller's request was dropped, as the caller had gone before it could be served.
    void CountDroppedRequest() { ++droppedRequests; }
    // One line with the count of requests dropped, if any.
    void LogDroppedRequests() const;
    std::size_t GetCount() const { return peers.size(); }
    const std::shared_ptr<IpConnectionCount>& GetCountLimit() const { return count; }

private:
    int32_t TakeConnectionId();
    // Ends a removed peer: its id and its place in the count are free again.
    void Release(std::unique_ptr<BrokerConnection> peer);
    // A notification of a peer that closes once its output has gone; false when it is none.
    bool DispatchToClosing(std::uint32_t message, std::uint64_t code, std::int64_t serial);

    Logger log;
    const bool quiet;
    Clock clock;
    std::list<std::unique_ptr<BrokerConnection>> peers;
    // Removed peers whose output still goes out.
    std::list<std::unique_ptr<BrokerConnection>> closing;
    std::deque<int32_t> freeIds;
    int32_t nextId = kFirstConnectionId;
    std::shared_ptr<IpConnectionCount> count;
    std::uint64_t droppedRequests = 0;
};
