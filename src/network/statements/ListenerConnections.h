#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "foundation/TextString.h"
#include "language/BackgroundEvents.h"
#include "network/IpConnectionTask.h"

class ReplyChannel;

// The connections of a run's listeners, by id, with the reply each one waits for, and the way
// their events reach the script. The connections outlive LISTEN STOP; the run closes them all
// before its background events go.
class ListenerConnections {
public:
    explicit ListenerConnections(BackgroundEvents& events) : events(&events) {}
    ListenerConnections(const ListenerConnections&) = delete;
    ListenerConnections& operator=(const ListenerConnections&) = delete;

    // False once the connections are shut, and the connection must not start.
    bool Add(const IpConnectionTask::Address& connection);
    void Remove(const IpConnectionTask::Address& connection);
    // Posts the event of a received message whose reply the connection then waits for on the
    // channel; false (the data dropped, which releases the channel) once the connections are
    // shut.
    bool PostEvent(const IpConnectionTask::Address& connection,
                   std::shared_ptr<ReplyChannel> channel, const TextString& procedure,
                   std::unique_ptr<BackgroundEventData> data, const TextString& client,
                   int32_t port);
    // Releases every waiting connection and closes it; returns at once.
    void CloseAll();
    // For good: no connection starts and no event is posted any more. Then waits up to the
    // time for the open connections to end.
    void Shut(std::chrono::milliseconds wait);

private:
    std::mutex lock;
    std::condition_variable emptied;
    BackgroundEvents* events;
    struct Entry {
        IpConnectionTask::Address address;
        std::shared_ptr<ReplyChannel> channel;
    };
    std::unordered_map<std::uint64_t, Entry> tasks;
};
