#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/tasking/Message.h"

namespace platform {

// A thread's message queue and loop: posted messages in the order they were posted, timers that
// deliver WM_TIMER, windows (ids bound to a procedure that runs on this thread) and descriptor
// watches whose handlers run while the thread waits for messages. One epoll per loop, woken by
// an eventfd when a message is posted.
//
// Any thread may post; everything else is called on the loop's own thread.
class MessageLoop {
public:
    using WindowProcedure = std::function<void(const Message&)>;
    // Receives the epoll events (EPOLLIN, EPOLLOUT, EPOLLERR, ...) that were reported.
    using DescriptorHandler = std::function<void(std::uint32_t events)>;

    // The calling thread's loop, made on first use.
    static MessageLoop& Current();
    // The calling thread's id, assigned on first use.
    static ThreadId CurrentThreadId();

    // False when the thread has no message queue, or the window does not exist (any more).
    static bool PostThreadMessage(ThreadId thread, std::uint32_t message, std::uint64_t wParam,
                                  std::int64_t lParam);
    static bool PostMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                            std::int64_t lParam);
    // Posts WM_QUIT with the exit code to the calling thread.
    static void PostQuitMessage(int exitCode);

    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    ThreadId GetThreadId() const { return threadId; }

    // The part of a loop that posting threads reach; opaque outside the loop.
    struct Queue;

    // Waits for the next message: greater than 0 for a message, 0 for WM_QUIT, -1 when waiting
    // failed. Ready descriptors get their handlers called meanwhile.
    int GetMessage(Message& out);
    // The next message without waiting; with remove it is taken from the queue.
    bool PeekMessage(Message& out, bool remove);
    // Calls the procedure of the message's window; messages without a living window are dropped.
    void DispatchMessage(const Message& message);

    WindowHandle CreateWindow(WindowProcedure procedure);
    // Drops the window and its timers; messages still queued for it are dropped on dispatch.
    void DestroyWindow(WindowHandle window);

    // Delivers WM_TIMER (wParam = timerId) to the window, or as a thread message when window
    // is 0, every intervalMs (at least 10) while no other message waits, nor a report of a
    // ready descriptor. Setting a timer again restarts it. False when the window is not one of
    // this thread's.
    bool SetTimer(WindowHandle window, std::uint64_t timerId, std::uint32_t intervalMs);
    bool KillTimer(WindowHandle window, std::uint64_t timerId);

    // Calls the handler on this thread whenever the descriptor reports one of the epoll events
    // (level-triggered). The caller keeps the descriptor open until it stops watching it.
    bool WatchDescriptor(int descriptor, std::uint32_t events, DescriptorHandler handler);
    bool ChangeWatch(int descriptor, std::uint32_t events);
    void UnwatchDescriptor(int descriptor);
    // Stops watching a descriptor that the caller closes next, which leaves the epoll set by
    // its closing: one system call fewer than UnwatchDescriptor. A report that still comes
    // (another process held the descriptor for a moment) finds no watch and is dropped.
    void ForgetDescriptor(int descriptor);

private:
    friend class Thread;
    using Clock = std::chrono::steady_clock;

    struct Timer {
        WindowHandle window;
        std::uint64_t id;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    struct Watch {
        std::uint32_t serial;
        DescriptorHandler handler;
    };

    explicit MessageLoop(ThreadId threadId);
    // A loop for a thread that is yet to run, under a fresh thread id, so that messages can be
    // posted to it before the thread starts.
    static std::unique_ptr<MessageLoop> CreateForNewThread();
    // Makes the loop the calling thread's own; its id becomes the thread's id.
    static void Adopt(std::unique_ptr<MessageLoop> loop);

    // Whether the calling thread is the one whose loop takes from the queue.
    static bool IsOwnQueue(const Queue& queue);
    bool Retrieve(Message& out, bool remove);
    bool TakeQueued(Message& out, bool remove);
    std::vector<Timer>::iterator EarliestTimer();
    bool TakeDueTimer(Message& out, bool remove);
    int MillisecondsToNextTimer() const;
    bool Pump(int timeoutMs);
    void DrainWake();
    void DispatchReady(std::uint64_t key, std::uint32_t events);

    const ThreadId threadId;
    std::shared_ptr<Queue> queue;
    int epoll;
    std::unordered_map<WindowHandle, std::shared_ptr<const WindowProcedure>> windows;
    std::vector<Timer> timers;
    std::unordered_map<int, std::shared_ptr<Watch>> watches;
    std::uint32_t nextWatchSerial = 0;
    // While messages keep coming, the descriptors are still looked at every few of them.
    static constexpr int kMessagesBetweenPolls = 8;
    // A new loop makes its first wait before it takes its first message, so its thread is
    // settled in a wait by the time that message announces the program ready. (Under
    // ThreadSanitizer a thread's first blocking wait sets up its signal state, and a signal
    // that comes during that set-up is lost.)
    int messagesSincePoll = kMessagesBetweenPolls;
};

}  // namespace platform
