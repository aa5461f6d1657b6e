/*
 * Gives a thread a message loop that merges posted messages, timers and descriptor events. Posters
 * find a queue through the directory, append to it under its lock and wake the loop through an
 * eventfd that sits in the same epoll set as the watched descriptors. GetMessage takes queued
 * messages first, then due timers, and otherwise waits in Pump, which calls descriptor handlers
 * directly. Only the queue and the directory are locked; windows, timers and watches are not, so
 * they must be used on the loop's own thread.
 */
#include "platform/tasking/MessageLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>

namespace platform {

// The part of a loop that posting threads reach. It lives as long as any poster holds it, so
// that a post racing with the end of the thread touches a closed queue, never a freed one.
struct MessageLoop::Queue {
    explicit Queue(int wakeDescriptor) : wake(wakeDescriptor) {}
    // Closed by the last holder, so a late poster cannot write to a descriptor number that has
    // since been reused.
    ~Queue() { close(wake); }

    // The loop's own thread need not wake it: it looks at the queue before it waits again.
    bool Post(const Message& message, bool fromOwnThread) {
        bool mustWake = false;
        {
            std::lock_guard lock(mutex);
            if (closed) {
                return false;
            }
            messages.push_back(message);
            // A post from the own thread leaves wakePending alone. If it set the flag without
            // writing, the next post from another thread would skip its write too, and the loop
            // could sleep on.
            mustWake = !wakePending && !fromOwnThread;
            wakePending = wakePending || mustWake;
        }
        if (mustWake) {
            eventfd_write(wake, 1);
        }
        return true;
    }

    const int wake;
    std::mutex mutex;
    std::deque<Message> messages;
    // Set from the post that wrote the eventfd until the loop has drained it, so that a burst
    // of posts costs one write.
    bool wakePending = false;
    bool closed = false;
};

namespace {

// Cannot match a watch's key: its low half would stand for descriptor -1, which WatchDescriptor
// refuses.
constexpr std::uint64_t kWakeKey = ~std::uint64_t{0};
constexpr auto kMinimumTimerInterval = std::chrono::milliseconds(10);

// Where posts find their queue: by thread id and by window.
class Directory {
public:
    using QueuePointer = std::shared_ptr<MessageLoop::Queue>;

    void AddThread(ThreadId thread, QueuePointer queue) {
        std::lock_guard lock(mutex);
        threads[thread] = std::move(queue);
    }
    void AddWindow(WindowHandle window, QueuePointer queue) {
        std::lock_guard lock(mutex);
        windows[window] = std::move(queue);
    }
    void RemoveThread(ThreadId thread) {
        std::lock_guard lock(mutex);
        threads.erase(thread);
    }
    void RemoveWindow(WindowHandle window) {
        std::lock_guard lock(mutex);
        windows.erase(window);
    }
    // Returns a shared pointer, so the queue outlives the directory's lock and even the loop while
    // a poster uses it.
    QueuePointer FindThread(ThreadId thread) {
        std::lock_guard lock(mutex);
        auto found = threads.find(thread);
        return found == threads.end() ? nullptr : found->second;
    }
    QueuePointer FindWindow(WindowHandle window) {
        std::lock_guard lock(mutex);
        auto found = windows.find(window);
        return found == windows.end() ? nullptr : found->second;
    }

private:
    std::mutex mutex;
    std::unordered_map<ThreadId, QueuePointer> threads;
    std::unordered_map<WindowHandle, QueuePointer> windows;
};

// Never destroyed: threads that are still running while the process exits may still post.
Directory& TheDirectory() {
    // Placement into static storage registers no destructor to run at exit.
    alignas(Directory) static unsigned char storage[sizeof(Directory)];
    static Directory* directory = ::new (storage) Directory();
    return *directory;
}

std::atomic<ThreadId> nextThreadId{1};
std::atomic<WindowHandle> nextWindow{1};
thread_local ThreadId currentThreadId = 0;
// Destroyed when its thread ends, which closes the queue to later posts.
thread_local std::unique_ptr<MessageLoop> currentLoop;

ThreadId NewThreadId() {
    ThreadId id;
    // 0 stands for no thread, so it is skipped when the counter wraps.
    do {
        id = nextThreadId.fetch_add(1, std::memory_order_relaxed);
    } while (id == 0);
    return id;
}

int MakeDescriptor(int descriptor, const char* what) {
    if (descriptor < 0) {
        throw std::system_error(errno, std::generic_category(), what);
    }
    return descriptor;
}

}  // namespace

MessageLoop& MessageLoop::Current() {
    if (!currentLoop) {
        currentLoop.reset(new MessageLoop(CurrentThreadId()));
    }
    return *currentLoop;
}

ThreadId MessageLoop::CurrentThreadId() {
    if (currentThreadId == 0) {
        currentThreadId = NewThreadId();
    }
    return currentThreadId;
}

// The loop is entered in the directory under a new id at once, so messages can be posted before
// the thread that will Adopt it runs.
std::unique_ptr<MessageLoop> MessageLoop::CreateForNewThread() {
    return std::unique_ptr<MessageLoop>(new MessageLoop(NewThreadId()));
}

void MessageLoop::Adopt(std::unique_ptr<MessageLoop> loop) {
    // The id is read before the move empties the pointer.
    currentThreadId = loop->GetThreadId();
    currentLoop = std::move(loop);
}

bool MessageLoop::PostThreadMessage(ThreadId thread, std::uint32_t message, std::uint64_t wParam,
                                    std::int64_t lParam) {
    auto queue = TheDirectory().FindThread(thread);
    return queue && queue->Post(Message{0, message, wParam, lParam}, IsOwnQueue(*queue));
}

bool MessageLoop::PostMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                              std::int64_t lParam) {
    auto queue = TheDirectory().FindWindow(window);
    return queue && queue->Post(Message{window, message, wParam, lParam}, IsOwnQueue(*queue));
}

void MessageLoop::PostQuitMessage(int exitCode) {
    // The quit message joins the end of the queue, so messages posted earlier are still delivered.
    Current().queue->Post(Message{0, WM_QUIT, static_cast<std::uint64_t>(exitCode), 0}, true);
}

bool MessageLoop::IsOwnQueue(const Queue& queue) {
    return currentLoop && currentLoop->queue.get() == &queue;
}

MessageLoop::MessageLoop(ThreadId threadId)
    : threadId(threadId),
      queue(std::make_shared<Queue>(
          MakeDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), "eventfd"))),
      epoll(MakeDescriptor(epoll_create1(EPOLL_CLOEXEC), "epoll_create1")) {
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = kWakeKey;
    if (epoll_ctl(epoll, EPOLL_CTL_ADD, queue->wake, &wake) != 0) {
        // The destructor does not run when a constructor throws, so epoll is closed here, after
        // errno was saved. The queue's destructor closes the eventfd.
        int error = errno;
        close(epoll);
        throw std::system_error(error, std::generic_category(), "epoll_ctl");
    }
    // Entered last, so that posters cannot find a loop whose construction failed.
    TheDirectory().AddThread(threadId, queue);
}

MessageLoop::~MessageLoop() {
    Directory& directory = TheDirectory();
    // Leaving the directory stops new lookups; closing the queue under its lock then refuses
    // posters that already hold it.
    directory.RemoveThread(threadId);
    for (const auto& window : windows) {
        directory.RemoveWindow(window.first);
    }
    {
        std::lock_guard lock(queue->mutex);
        queue->closed = true;
        queue->messages.clear();
    }
    close(epoll);
}

int MessageLoop::GetMessage(Message& out) {
    for (;;) {
        // A steady flow of messages would otherwise keep the loop from epoll_wait, and the watched
        // descriptors would starve. Without watches the queue alone is enough.
        if (!watches.empty() && messagesSincePoll >= kMessagesBetweenPolls) {
            messagesSincePoll = 0;
            if (!Pump(0)) {
                return -1;
            }
        }
        if (Retrieve(out, true)) {
            ++messagesSincePoll;
            return out.message == WM_QUIT ? 0 : 1;
        }
        messagesSincePoll = 0;
        // A post that arrives after Retrieve found nothing is not missed: its eventfd stays
        // readable, so the wait ends at once.
        if (!Pump(MillisecondsToNextTimer())) {
            return -1;
        }
    }
}

bool MessageLoop::PeekMessage(Message& out, bool remove) {
    Pump(0);
    return Retrieve(out, remove);
}

void MessageLoop::DispatchMessage(const Message& message) {
    // Messages for window 0 or for a window destroyed since the post are dropped here.
    auto found = windows.find(message.window);
    if (found == windows.end()) {
        return;
    }
    // Held while it runs: the procedure may destroy its own window.
    auto procedure = found->second;
    (*procedure)(message);
}

WindowHandle MessageLoop::CreateWindow(WindowProcedure procedure) {
    WindowHandle window;
    do {
        window = nextWindow.fetch_add(1, std::memory_order_relaxed);
    } while (window == 0);
    windows[window] = std::make_shared<const WindowProcedure>(std::move(procedure));
    TheDirectory().AddWindow(window, queue);
    return window;
}

void MessageLoop::DestroyWindow(WindowHandle window) {
    // Only windows of this loop are known here, so another thread's handle changes nothing.
    if (windows.erase(window) == 0) {
        return;
    }
    TheDirectory().RemoveWindow(window);
    std::erase_if(timers, [window](const Timer& timer) { return timer.window == window; });
}

bool MessageLoop::SetTimer(WindowHandle window, std::uint64_t timerId, std::uint32_t intervalMs) {
    if (window != 0 && !windows.contains(window)) {
        return false;
    }
    // An interval of 0 to 9 ms is raised to 10 ms, which keeps a timer from filling the loop.
    auto interval = std::max(std::chrono::milliseconds(intervalMs), kMinimumTimerInterval);
    auto due = Clock::now() + interval;
    // Setting a timer that already exists restarts it with the new interval instead of adding a
    // second one.
    for (Timer& timer : timers) {
        if (timer.window == window && timer.id == timerId) {
            timer.interval = interval;
            timer.due = due;
            return true;
        }
    }
    timers.push_back(Timer{window, timerId, interval, due});
    return true;
}

bool MessageLoop::KillTimer(WindowHandle window, std::uint64_t timerId) {
    return std::erase_if(timers, [window, timerId](const Timer& timer) {
               return timer.window == window && timer.id == timerId;
           }) > 0;
}

bool MessageLoop::WatchDescriptor(int descriptor, std::uint32_t events, DescriptorHandler handler) {
    if (descriptor < 0 || watches.contains(descriptor)) {
        return false;
    }
    auto watch = std::make_shared<Watch>(Watch{++nextWatchSerial, std::move(handler)});
    epoll_event registration{};
    registration.events = events;
    // The serial fills the upper half and the descriptor the lower: serial 5 with descriptor 7
    // gives 5 * 2^32 + 7. Descriptor numbers are reused after a close, and the serial tells the
    // watches apart.
    registration.data.u64 =
        (std::uint64_t{watch->serial} << 32) | static_cast<std::uint32_t>(descriptor);
    if (epoll_ctl(epoll, EPOLL_CTL_ADD, descriptor, &registration) != 0) {
        return false;
    }
    watches[descriptor] = std::move(watch);
    return true;
}

bool MessageLoop::ChangeWatch(int descriptor, std::uint32_t events) {
    auto found = watches.find(descriptor);
    if (found == watches.end()) {
        return false;
    }
    epoll_event registration{};
    registration.events = events;
    // The serial is kept, so events already fetched in this round still reach the handler.
    registration.data.u64 =
        (std::uint64_t{found->second->serial} << 32) | static_cast<std::uint32_t>(descriptor);
    return epoll_ctl(epoll, EPOLL_CTL_MOD, descriptor, &registration) == 0;
}

void MessageLoop::UnwatchDescriptor(int descriptor) {
    if (watches.erase(descriptor) > 0) {
        // The descriptor must still be open here, since epoll_ctl refuses a closed one.
        epoll_ctl(epoll, EPOLL_CTL_DEL, descriptor, nullptr);
    }
}

void MessageLoop::ForgetDescriptor(int descriptor) {
    // Leaves the epoll set untouched, which fits a descriptor already closed: the kernel drops it
    // with its last duplicate.
    watches.erase(descriptor);
}

// A timer's message comes after every other, the reports of descriptors that are ready
// included: a thread that did not run for a while (a loaded machine) first hears of the answer
// that came meanwhile, and only then of the timer that would end the wait for it.
bool MessageLoop::Retrieve(Message& out, bool remove) {
    if (TakeQueued(out, remove)) {
        return true;
    }
    const auto earliest = EarliestTimer();
    if (earliest == timers.end() || earliest->due > Clock::now()) {
        return false;
    }
    if (!watches.empty()) {
        // Handlers run here and may post messages or change the timers, so the queue is looked at
        // again and TakeDueTimer searches anew instead of using the old iterator.
        Pump(0);
        if (TakeQueued(out, remove)) {
            return true;
        }
    }
    return TakeDueTimer(out, remove);
}

bool MessageLoop::TakeQueued(Message& out, bool remove) {
    std::lock_guard lock(queue->mutex);
    if (queue->messages.empty()) {
        return false;
    }
    out = queue->messages.front();
    if (remove) {
        queue->messages.pop_front();
    }
    return true;
}

std::vector<MessageLoop::Timer>::iterator MessageLoop::EarliestTimer() {
    return std::min_element(timers.begin(), timers.end(),
                            [](const Timer& a, const Timer& b) { return a.due < b.due; });
}

bool MessageLoop::TakeDueTimer(Message& out, bool remove) {
    auto now = Clock::now();
    auto earliest = EarliestTimer();
    if (earliest == timers.end() || earliest->due > now) {
        return false;
    }
    out = Message{earliest->window, WM_TIMER, earliest->id, 0};
    if (remove) {
        // Counted from now and not from the old due time, so a late timer does not pile up: with
        // 100 ms, due at 1000 and taken at 1350, it is next due at 1450. A mere peek leaves it
        // due.
        earliest->due = now + earliest->interval;
    }
    return true;
}

int MessageLoop::MillisecondsToNextTimer() const {
    if (timers.empty()) {
        // epoll_wait takes -1 as no time limit.
        return -1;
    }
    auto earliest = std::min_element(timers.begin(), timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
    // Rounded up, so that 0.3 ms left waits 1 ms instead of spinning with waits of 0. An overdue
    // timer gives 0.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(earliest->due - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

bool MessageLoop::Pump(int timeoutMs) {
    std::array<epoll_event, 32> ready;
    int count = epoll_wait(epoll, ready.data(), static_cast<int>(ready.size()), timeoutMs);
    if (count < 0) {
        // An interrupted wait counts as a round without events; any other error ends GetMessage
        // with -1.
        return errno == EINTR;
    }
    for (int i = 0; i < count; ++i) {
        if (ready[i].data.u64 == kWakeKey) {
            DrainWake();
        } else {
            DispatchReady(ready[i].data.u64, ready[i].events);
        }
    }
    return true;
}

void MessageLoop::DrainWake() {
    eventfd_t count;
    // Read before the flag is cleared. In the other order, a post in between would have its write
    // swallowed while wakePending stayed set, and later posts would no longer wake the loop. A
    // message posted between the two steps is found in the queue, which is read after each Pump.
    eventfd_read(queue->wake, &count);
    std::lock_guard lock(queue->mutex);
    queue->wakePending = false;
}

void MessageLoop::DispatchReady(std::uint64_t key, std::uint32_t events) {
    auto found = watches.find(static_cast<int>(key & 0xFFFFFFFF));
    // A handler called earlier in this round may have replaced or dropped the watch.
    if (found == watches.end() || found->second->serial != key >> 32) {
        return;
    }
    // This copy keeps the handler alive while it runs, even if it drops its own watch.
    auto watch = found->second;
    watch->handler(events);
}

}  // namespace platform
