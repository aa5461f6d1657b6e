#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "platform/tasking/Message.h"

namespace platform {

class MessageLoop;

// A joinable thread whose id and message queue exist from construction on, so that messages
// posted to it before or right after the start are kept for its loop.
class Thread {
public:
    Thread();
    // Joins a started thread. Never destroy a thread object on its own thread.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    ThreadId GetId() const { return id; }
    // Runs the body on the new thread. Throws std::system_error when the thread cannot be
    // created; its message queue is then gone.
    void Start(std::function<void()> body);
    void Join();

private:
    ThreadId id;
    std::unique_ptr<MessageLoop> loop;
    std::thread thread;
};

}  // namespace platform
