#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "foundation/TextString.h"
#include "language/BackgroundEvents.h"
#include "platform/tasking/Message.h"

class ReplyChannel;

// The connection tasks of a run's listeners, by thread, with the reply each one waits for,
// and the way their events reach the script. The tasks outlive LISTEN STOP; the run closes
// them all before its background events go.
class ListenerConnections {
public:
    explicit ListenerConnections(BackgroundEvents& events) : events(&events) {}
    ListenerConnections(const ListenerConnections&) = delete;
    ListenerConnections& operator=(const ListenerConnections&) = delete;

    // The task's thread; false once the connections are shut, and the task must not start.
    bool Add(platform::ThreadId thread);
    void Remove(platform::ThreadId thread);
    // Posts the event of a received message whose reply the task then waits for on the
    // channel; false (the data dropped, which releases the channel) once the connections are
    // shut.
    bool PostEvent(platform::ThreadId thread, std::shared_ptr<ReplyChannel> channel,
                   const TextString& procedure, std::unique_ptr<BackgroundEventData> data,
                   const TextString& client, int32_t port);
    // Releases every waiting task and ends its loop; returns at once.
    void CloseAll();
    // For good: no task starts and no event is posted any more. Then waits up to the time for
    // the running tasks to end.
    void Shut(std::chrono::milliseconds wait);

private:
    std::mutex lock;
    std::condition_variable emptied;
    BackgroundEvents* events;
    std::unordered_map<platform::ThreadId, std::shared_ptr<ReplyChannel>> tasks;
};
