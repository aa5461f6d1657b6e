/*
 * Drives a message loop with posted messages, timers and watched descriptors, and checks what
 * comes out, in which order and on which thread. Where a second thread matters, a Thread runs the
 * receiving loop and hands its window or results back through promises. The other tests take
 * messages from the test thread's own loop, where a descriptor's callback runs inside GetMessage
 * or PeekMessage. A timer, watch or window set on that loop has to be removed again before the
 * test returns.
 */
#include "platform/tasking/MessageLoop.h"

#include <gtest/gtest.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/tasking/CWinThread.h"
#include "platform/tasking/Thread.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Every test leaves the calling thread's queue empty, since that thread's loop outlives it.

TEST(MessageLoop, ThreadMessagesKeepTheirOrderAcrossSenders) {
    // Senders mark their messages with 0 to 3 in wParam, so the value kSenders, 4, is free for the
    // message posted before the start. That is why the receiver keeps kSenders + 1 lists.
    constexpr int kSenders = 4;
    constexpr int kPerSender = 2500;
    Thread receiver;
    // Posted before the thread runs: its queue exists already.
    ASSERT_TRUE(MessageLoop::PostThreadMessage(receiver.GetId(), WM_USER, kSenders, -1));

    std::promise<std::vector<std::vector<std::int64_t>>> received;
    receiver.Start([&] {
        std::vector<std::vector<std::int64_t>> bySender(kSenders + 1);
        Message message;
        while (MessageLoop::Current().GetMessage(message) > 0) {
            bySender.at(message.wParam).push_back(message.lParam);
        }
        received.set_value(std::move(bySender));
    });
    std::vector<std::thread> senders;
    for (int sender = 0; sender < kSenders; ++sender) {
        senders.emplace_back([&, sender] {
            for (int n = 0; n < kPerSender; ++n) {
                MessageLoop::PostThreadMessage(receiver.GetId(), WM_USER, sender, n);
            }
        });
    }
    for (auto& sender : senders) {
        sender.join();
    }
    // The senders are joined first, so their 4 * 2500 = 10000 messages are already queued and the
    // quit cannot overtake them.
    ASSERT_TRUE(MessageLoop::PostThreadMessage(receiver.GetId(), WM_QUIT, 0, 0));

    auto bySender = received.get_future().get();
    EXPECT_EQ(bySender[kSenders], std::vector<std::int64_t>{-1});
    for (int sender = 0; sender < kSenders; ++sender) {
        ASSERT_EQ(bySender[sender].size(), std::size_t{kPerSender});
        // Only the order within one sender is fixed. How the four interleave depends on the
        // scheduler, so the test does not look at it.
        for (int n = 0; n < kPerSender; ++n) {
            ASSERT_EQ(bySender[sender][n], n) << "sender " << sender;
        }
    }
    receiver.Join();
    EXPECT_FALSE(MessageLoop::PostThreadMessage(receiver.GetId(), WM_USER, 0, 0))
        << "the queue ends with its thread";
}

TEST(MessageLoop, WindowProceduresRunOnTheOwningThread) {
    Thread owner;
    std::promise<WindowHandle> created;
    std::promise<ThreadId> ranOn;
    owner.Start([&] {
        MessageLoop& loop = MessageLoop::Current();
        // The procedure must run just once, since a second set_value on ranOn would throw. The
        // quit it posts makes GetMessage end the loop below.
        WindowHandle window = loop.CreateWindow([&](const Message& message) {
            EXPECT_EQ(message.message, WM_COMMAND);
            EXPECT_EQ(message.wParam, 40001u);
            ranOn.set_value(MessageLoop::CurrentThreadId());
            MessageLoop::PostQuitMessage(0);
        });
        created.set_value(window);
        Message message;
        while (loop.GetMessage(message) > 0) {
            loop.DispatchMessage(message);
        }
        loop.DestroyWindow(window);
    });
    WindowHandle window = created.get_future().get();
    ASSERT_TRUE(MessageLoop::PostMessage(window, WM_COMMAND, 40001, 0));
    EXPECT_EQ(ranOn.get_future().get(), owner.GetId());
    owner.Join();
    EXPECT_FALSE(MessageLoop::PostMessage(window, WM_COMMAND, 40001, 0));
    EXPECT_FALSE(MessageLoop::PostThreadMessage(0, WM_USER, 0, 0));
}

TEST(MessageLoop, TimerFiresAfterItsPeriodUntilKilled) {
    MessageLoop& loop = MessageLoop::Current();
    WindowHandle window = loop.CreateWindow([](const Message&) {});
    EXPECT_FALSE(loop.SetTimer(window + 1000, 7, 30)) << "not a window of this thread";
    // Read before the timer is set, so the measured time includes the whole period and cannot come
    // out below 30 ms.
    auto start = Clock::now();
    ASSERT_TRUE(loop.SetTimer(window, 7, 30));

    Message message;
    ASSERT_EQ(loop.GetMessage(message), 1);
    auto elapsed = Clock::now() - start;
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_GE(elapsed, 30ms);
    EXPECT_LT(elapsed, 900ms);  // late only by what a loaded machine adds

    EXPECT_TRUE(loop.KillTimer(window, 7));
    EXPECT_FALSE(loop.KillTimer(window, 7));
    // Longer than the 30 ms period, so a timer that survived the kill would be due by now.
    std::this_thread::sleep_for(40ms);
    EXPECT_FALSE(loop.PeekMessage(message, true)) << "a killed timer delivers nothing";
    loop.DestroyWindow(window);
}

// A thread that has not taken messages for a while (on a loaded machine) finds its timer due and
// a descriptor ready: the descriptor's report comes first, as every other message does, so that
// an answer that came in time is seen before the timer that would end the wait for it.
TEST(MessageLoop, AReadyDescriptorIsReportedBeforeADueTimer) {
    MessageLoop& loop = MessageLoop::Current();
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_TRUE(loop.WatchDescriptor(pipeEnds[0], EPOLLIN, [&](std::uint32_t) {
        char byte;
        ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1);
        MessageLoop::PostThreadMessage(MessageLoop::CurrentThreadId(), WM_USER + 1, byte, 0);
    }));
    ASSERT_TRUE(loop.SetTimer(0, 9, 10));
    // The loop waits for the timer's first run, as a loop does between its messages.
    Message message;
    ASSERT_EQ(loop.GetMessage(message), 1);
    ASSERT_EQ(message.message, WM_TIMER);

    // The timer repeats every 10 ms, so after the 30 ms sleep it is due again while the byte is
    // waiting. The next GetMessage must give WM_USER + 1 and the one after it WM_TIMER.
    ASSERT_EQ(write(pipeEnds[1], "a", 1), 1);
    // Not a wait for anything: the thread stays away from its loop until the timer is due.
    std::this_thread::sleep_for(30ms);
    ASSERT_EQ(loop.GetMessage(message), 1);
    EXPECT_EQ(message.message, WM_USER + 1);
    ASSERT_EQ(loop.GetMessage(message), 1);
    EXPECT_EQ(message.message, WM_TIMER);

    EXPECT_TRUE(loop.KillTimer(0, 9));
    loop.UnwatchDescriptor(pipeEnds[0]);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST(MessageLoop, ReadableDescriptorWakesTheLoop) {
    MessageLoop& loop = MessageLoop::Current();
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_TRUE(loop.WatchDescriptor(pipeEnds[0], EPOLLIN, [&](std::uint32_t events) {
        EXPECT_TRUE(events & EPOLLIN);
        char byte;
        ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1);
        MessageLoop::PostThreadMessage(MessageLoop::CurrentThreadId(), WM_USER + 1, byte, 0);
    }));
    // A second watch of the same descriptor is refused and leaves the first in place, whose
    // callback still delivers the byte below.
    EXPECT_FALSE(loop.WatchDescriptor(pipeEnds[0], EPOLLIN, [](std::uint32_t) {}));
    // The delay gives GetMessage time to start waiting, so the byte has to wake it.
    std::thread writer([&] {
        std::this_thread::sleep_for(20ms);
        ASSERT_EQ(write(pipeEnds[1], "k", 1), 1);
    });

    Message message;
    ASSERT_EQ(loop.GetMessage(message), 1);
    EXPECT_EQ(message.message, WM_USER + 1);
    EXPECT_EQ(message.wParam, std::uint64_t{'k'});
    writer.join();
    loop.UnwatchDescriptor(pipeEnds[0]);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

// A descriptor forgotten and closed while another process still holds it (here: a copy of
// it) leaves its registration behind; a report of it reaches nobody, in particular not the
// descriptor that takes its number next.
TEST(MessageLoop, ForgottenDescriptorReportsToNobody) {
    MessageLoop& loop = MessageLoop::Current();
    int oldEnds[2];
    ASSERT_EQ(pipe(oldEnds), 0);
    int oldCalls = 0;
    ASSERT_TRUE(loop.WatchDescriptor(oldEnds[0], EPOLLIN, [&](std::uint32_t) { ++oldCalls; }));
    // epoll ties a registration to the open file as well as the number. If the read end was 5 and
    // the copy is 7, closing 5 leaves the file open and so does not end the registration.
    const int heldCopy = dup(oldEnds[0]);
    ASSERT_GE(heldCopy, 0);
    const int number = oldEnds[0];
    loop.ForgetDescriptor(number);
    close(number);

    int newEnds[2];
    ASSERT_EQ(pipe(newEnds), 0);
    // pipe takes the lowest free number, which the close above has just freed; without this match
    // the test would not cover a reused number.
    ASSERT_EQ(newEnds[0], number);
    int newCalls = 0;
    ASSERT_TRUE(loop.WatchDescriptor(newEnds[0], EPOLLIN, [&](std::uint32_t) { ++newCalls; }));
    // The old registration now sees a readable pipe. A loop that chose the callback by number
    // alone would call the new one, although nothing was written to the new pipe.
    ASSERT_EQ(write(oldEnds[1], "o", 1), 1);
    Message message;
    EXPECT_FALSE(loop.PeekMessage(message, true));
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(newCalls, 0);

    ASSERT_EQ(write(newEnds[1], "n", 1), 1);
    // False although the callback runs: it counts and posts no message.
    EXPECT_FALSE(loop.PeekMessage(message, true));
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(newCalls, 1);
    loop.UnwatchDescriptor(newEnds[0]);
    for (const int descriptor : {heldCopy, oldEnds[1], newEnds[0], newEnds[1]}) {
        close(descriptor);
    }
}

TEST(MessageLoop, PeekLeavesOrTakesTheMessage) {
    MessageLoop& loop = MessageLoop::Current();
    Message message;
    EXPECT_FALSE(loop.PeekMessage(message, false));
    ASSERT_TRUE(MessageLoop::PostThreadMessage(loop.GetThreadId(), WM_USER, 1, 2));
    ASSERT_TRUE(loop.PeekMessage(message, false));
    ASSERT_TRUE(loop.PeekMessage(message, true));
    EXPECT_EQ(message.lParam, 2);
    EXPECT_FALSE(loop.PeekMessage(message, true));
}

TEST(MessageLoop, ThreadObjectRunsItsLoopUntilQuitAndDeletesItself) {
    // Belongs to its thread once started: it deletes itself after its loop, and the destructor
    // tells the test so. The promises are references into the test's stack, so the test has to
    // wait for that before it returns.
    struct Pumping : CWinThread {
        Pumping(std::promise<WindowHandle>& created, std::promise<void>& deleted)
            : created(created), deleted(deleted) {}
        ~Pumping() override { deleted.set_value(); }
        bool InitInstance() override {
            WindowHandle window = MessageLoop::Current().CreateWindow(
                [](const Message&) { MessageLoop::PostQuitMessage(0); });
            created.set_value(window);
            return true;
        }
        std::promise<WindowHandle>& created;
        std::promise<void>& deleted;
    };
    std::promise<WindowHandle> created;
    std::promise<void> deleted;
    Thread thread;
    // Never deleted here; once the quit is on its way the object can vanish at any time, so the
    // test uses only the window handle and the promises.
    auto* object = new Pumping(created, deleted);
    object->CreateThread(thread);
    WindowHandle window = created.get_future().get();
    ASSERT_TRUE(MessageLoop::PostMessage(window, WM_COMMAND, 1, 0));
    deleted.get_future().wait();
    thread.Join();
}

}  // namespace
}  // namespace platform
