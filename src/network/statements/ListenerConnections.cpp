/*
 * Tracks the open connections of a run's listeners under one lock and carries their events and
 * failure lines to the script. A connection enters with Add, posts its messages through PostEvent
 * and leaves with Remove, which wakes whoever waits for the end. A null events pointer marks the
 * list as shut: Shut sets it, asks the connections to finish and waits until the map is empty or
 * CloseAll has run.
 */
#include "network/statements/ListenerConnections.h"

#include <string>

#include "network/statements/ReplyChannel.h"
#include "network/statements/ReplyOutput.h"

ListenerConnections::ListenerConnections(BackgroundEvents& events)
    : ListenerConnections(events, std::make_shared<ReplyOutput>()) {}

ListenerConnections::ListenerConnections(BackgroundEvents& events,
                                         std::shared_ptr<ReplyOutput> output)
    : events(&events), output(std::move(output)) {}

bool ListenerConnections::Add(const IpConnectionTask::Address& connection) {
    std::lock_guard guard(lock);
    // Checked under the lock that Shut takes to clear the pointer: a connection is either in the
    // map before FinishAll goes through it, or refused.
    if (events == nullptr) {
        return false;
    }
    tasks.emplace(connection.id, Entry{connection, nullptr});
    return true;
}

void ListenerConnections::Remove(const IpConnectionTask::Address& connection) {
    messages->Forget(connection.id);
    {
        std::lock_guard guard(lock);
        tasks.erase(connection.id);
    }
    emptied.notify_all();
}

bool ListenerConnections::PostEvent(const IpConnectionTask::Address& connection,
                                    std::shared_ptr<ReplyChannel> channel,
                                    const TextString& procedure,
                                    std::unique_ptr<BackgroundEventData> data,
                                    const TextString& client, int32_t port) {
    {
        std::lock_guard guard(lock);
        auto task = tasks.find(connection.id);
        if (events != nullptr && task != tasks.end()) {
            // Kept with the entry so that CloseAll can cancel the reply this connection waits for.
            task->second.channel = std::move(channel);
            events->PostEvent(procedure, std::move(data), client, port);
            return true;
        }
    }
    // The data goes once the lock is released: its destructor releases the channel.
    return false;
}

// The first line since the script's last take wakes it; it takes the later ones with it.
void ListenerConnections::ReportUnsentReply(const TextString& line) {
    std::lock_guard guard(lock);
    if (unsentReports.empty() && events != nullptr) {
        events->WakeWaiter();
    }
    // With 103 lines since the last take, 100 are kept and 3 counted, and the take returns 101
    // lines, the last one giving the 3.
    if (unsentReports.size() < kMaxUnsentReports) {
        unsentReports.push_back(line);
    } else {
        ++unsentUnreported;
    }
}

std::vector<TextString> ListenerConnections::TakeUnsentReports() {
    std::lock_guard guard(lock);
    std::vector<TextString> taken;
    taken.swap(unsentReports);
    if (unsentUnreported > 0) {
        TextString more(std::to_string(unsentUnreported).c_str());
        more.Append(" more LISTEN replies not sent");
        taken.push_back(more);
        unsentUnreported = 0;
    }
    return taken;
}

void ListenerConnections::FinishAll() {
    std::lock_guard guard(lock);
    for (auto& [id, task] : tasks) {
        IpConnectionTask::PostCommand(task.address, kFinishCommand);
    }
}

void ListenerConnections::CloseAll() {
    {
        std::lock_guard guard(lock);
        // Nothing here sets this back, so later waits return at once too, even with connections
        // still in the map.
        closedAll = true;
        for (auto& [id, task] : tasks) {
            if (task.channel != nullptr) {
                task.channel->Cancel();
            }
            IpConnectionTask::PostCommand(task.address, IpConnectionTask::kCloseCommand);
        }
    }
    emptied.notify_all();
}

void ListenerConnections::WaitUntilEnded() {
    std::unique_lock guard(lock);
    emptied.wait(guard, [this] { return tasks.empty() || closedAll; });
}

void ListenerConnections::Shut() {
    {
        std::lock_guard guard(lock);
        // Cleared before FinishAll, or a connection added after its pass would get no finish
        // command and still be waited for. The lock is released first because FinishAll takes it
        // again.
        events = nullptr;
    }
    FinishAll();
    WaitUntilEnded();
}
