#include "network/statements/ListenerConnections.h"

#include "network/statements/ReplyChannel.h"
#include "platform/tasking/MessageLoop.h"

bool ListenerConnections::Add(platform::ThreadId thread) {
    std::lock_guard guard(lock);
    if (events == nullptr) {
        return false;
    }
    tasks.emplace(thread, nullptr);
    return true;
}

void ListenerConnections::Remove(platform::ThreadId thread) {
    {
        std::lock_guard guard(lock);
        tasks.erase(thread);
    }
    emptied.notify_all();
}

bool ListenerConnections::PostEvent(platform::ThreadId thread,
                                    std::shared_ptr<ReplyChannel> channel,
                                    const TextString& procedure,
                                    std::unique_ptr<BackgroundEventData> data,
                                    const TextString& client, int32_t port) {
    {
        std::lock_guard guard(lock);
        auto task = tasks.find(thread);
        if (events != nullptr && task != tasks.end()) {
            task->second = std::move(channel);
            events->PostEvent(procedure, std::move(data), client, port);
            return true;
        }
    }
    // Dropped outside the lock: its destructor releases the channel.
    data.reset();
    return false;
}

void ListenerConnections::CloseAll() {
    std::lock_guard guard(lock);
    for (auto& [thread, channel] : tasks) {
        if (channel != nullptr) {
            channel->Cancel();
        }
        platform::MessageLoop::PostThreadMessage(thread, platform::WM_QUIT, 0, 0);
    }
}

void ListenerConnections::Shut(std::chrono::milliseconds wait) {
    {
        std::lock_guard guard(lock);
        events = nullptr;
    }
    CloseAll();
    std::unique_lock guard(lock);
    emptied.wait_for(guard, wait, [this] { return tasks.empty(); });
}
