#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/TextString.h"
#include "language/BackgroundEvents.h"
#include "network/IpConnectionTask.h"
#include "network/statements/WaitingMessages.h"

class ReplyChannel;
class ReplyOutput;

// The connections of a run's listeners, by id, with the reply each one waits for, the replies
// they have yet to send, and the way their events and the replies they could not send reach
// the script. The connections outlive LISTEN STOP; at the run's end each one sends the reply it
// has on the way and closes once its client has acknowledged it, or takes it too slowly
// (kFinishCommand), and the run waits for that before its background events go; a stop closes
// them all at once. Their messages wait for the script within a bound (WaitingMessages).
class ListenerConnections {
public:
    // Lines of unsent replies kept for the script's log; one more says how many went unwritten.
    static constexpr size_t kMaxUnsentReports = 100;
    // The command that finishes a connection at the run's end.
    static constexpr std::int64_t kFinishCommand = IpConnectionTask::kFirstOwnCommand + 2;

    explicit ListenerConnections(BackgroundEvents& events);
    ListenerConnections(BackgroundEvents& events, std::shared_ptr<ReplyOutput> output);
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
    const std::shared_ptr<ReplyOutput>& Output() const { return output; }
    const std::shared_ptr<WaitingMessages>& Messages() const { return messages; }
    // Any thread: keeps the line for the script's log and lets a waiting script write it.
    void ReportUnsentReply(const TextString& line);
    // Script thread: the lines kept since the last take.
    std::vector<TextString> TakeUnsentReports();
    // Any thread: every connection sends the reply it has on the way, takes no further message
    // and closes once its client has acknowledged what it was sent; returns at once.
    void FinishAll();
    // Any thread: releases every waiting connection and closes it at once; a wait for the
    // connections' end ends too. Returns at once.
    void CloseAll();
    // Until every connection has ended, each within the stall limit of its partner's last
    // taking, or CloseAll.
    void WaitUntilEnded();
    // For good: no connection starts and no event is posted any more. Then finishes the open
    // connections and waits for their end.
    void Shut();

private:
    std::mutex lock;
    std::condition_variable emptied;
    BackgroundEvents* events;
    const std::shared_ptr<ReplyOutput> output;
    const std::shared_ptr<WaitingMessages> messages = std::make_shared<WaitingMessages>();
    std::vector<TextString> unsentReports;
    size_t unsentUnreported = 0;
    bool closedAll = false;
    struct Entry {
        IpConnectionTask::Address address;
        std::shared_ptr<ReplyChannel> channel;
    };
    std::unordered_map<std::uint64_t, Entry> tasks;
};
