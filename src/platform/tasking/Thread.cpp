/*
 * Creates the message loop together with the Thread object; Start moves it into the new thread,
 * which adopts it before the body runs.
 */
#include "platform/tasking/Thread.h"

#include "platform/tasking/MessageLoop.h"

namespace platform {

Thread::Thread() : loop(MessageLoop::CreateForNewThread()) {
    id = loop->GetThreadId();
}

Thread::~Thread() {
    Join();
}

void Thread::Start(std::function<void()> body) {
    thread = std::thread([loop = std::move(this->loop), body = std::move(body)]() mutable {
        MessageLoop::Adopt(std::move(loop));
        body();
    });
}

void Thread::Join() {
    if (thread.joinable()) {
        thread.join();
    }
}

}  // namespace platform
