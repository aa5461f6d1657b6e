#include "platform/tasking/Thread.h"

#include "platform/tasking/MessageLoop.h"

namespace platform {

Thread::Thread() : loop_(MessageLoop::CreateForNewThread()) {
    id_ = loop_->GetThreadId();
}

Thread::~Thread() {
    Join();
}

void Thread::Start(std::function<void()> body) {
    thread_ = std::thread([loop = std::move(loop_), body = std::move(body)]() mutable {
        MessageLoop::Adopt(std::move(loop));
        body();
    });
}

void Thread::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace platform
