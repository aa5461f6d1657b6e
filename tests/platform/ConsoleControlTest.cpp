#include "platform/process/ConsoleControl.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;

// What the handlers saw, in order, and on which threads.
class Calls {
public:
    void Add(const std::string& call) {
        {
            std::lock_guard lock(mutex);
            text += call + ";";
            thread = std::this_thread::get_id();
            threads.insert(thread);
        }
        changed.notify_all();
    }
    // Waits until the text has the expected form; gives it either way.
    std::string WaitFor(const std::string& expected) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 5s, [&] { return text == expected; });
        return text;
    }
    std::thread::id Thread() {
        std::lock_guard lock(mutex);
        return thread;
    }
    size_t ThreadCount() {
        std::lock_guard lock(mutex);
        return threads.size();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::string text;
    std::thread::id thread;
    std::set<std::thread::id> threads;
};

Calls* previousCalls = nullptr;
void PreviousHandler(int signal) {
    previousCalls->Add("previous " + std::to_string(signal));
}

TEST(ConsoleControlTest, LastInstalledHandlerIsAskedFirstOnItsOwnThread) {
    Calls calls;
    auto outer = ConsoleControl::Install([&](int signal) {
        calls.Add("outer " + std::to_string(signal));
        return true;
    });
    {
        auto inner = ConsoleControl::Install([&](int signal) {
            calls.Add("inner " + std::to_string(signal));
            return signal == SIGINT;
        });
        kill(getpid(), SIGINT);
        EXPECT_EQ(calls.WaitFor("inner 2;"), "inner 2;");
        kill(getpid(), SIGTERM);
        EXPECT_EQ(calls.WaitFor("inner 2;inner 15;outer 15;"), "inner 2;inner 15;outer 15;");
        EXPECT_NE(calls.Thread(), std::this_thread::get_id());
    }
    kill(getpid(), SIGHUP);
    EXPECT_EQ(calls.WaitFor("inner 2;inner 15;outer 15;outer 1;"),
              "inner 2;inner 15;outer 15;outer 1;");
}

TEST(ConsoleControlTest, UntakenEventGoesToThePreviousDispositionWhichIsRestoredAfterwards) {
    Calls calls;
    previousCalls = &calls;
    struct sigaction previous {};
    previous.sa_handler = &PreviousHandler;
    sigemptyset(&previous.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &previous, nullptr), 0);
    {
        auto declining = ConsoleControl::Install([&](int) {
            calls.Add("declined");
            return false;
        });
        kill(getpid(), SIGINT);
        EXPECT_EQ(calls.WaitFor("declined;previous 2;"), "declined;previous 2;");
    }
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, &PreviousHandler);
    signal(SIGINT, SIG_DFL);
    previousCalls = nullptr;
}

TEST(ConsoleControlTest, RemovalWaitsForTheRunningHandler) {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool finished = false;
    auto registration = ConsoleControl::Install([&](int) {
        {
            std::lock_guard lock(mutex);
            entered = true;
        }
        changed.notify_all();
        std::this_thread::sleep_for(200ms);
        std::lock_guard lock(mutex);
        finished = true;
        return true;
    });
    kill(getpid(), SIGINT);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return entered; }));
    }
    registration.Remove();
    std::lock_guard lock(mutex);
    EXPECT_TRUE(finished);
}

// A signal that arrived while a handler was installed goes to that handler, even when its
// removal comes before the signal thread has woken.
TEST(ConsoleControlTest, ASignalThatCameBeforeTheRemovalReachesTheRemovedHandler) {
    std::atomic<int> outerCalls{0};
    auto outer = ConsoleControl::Install([&](int) {
        ++outerCalls;
        return true;
    });
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> innerCalls{0};
        auto inner = ConsoleControl::Install([&](int) {
            ++innerCalls;
            return true;
        });
        raise(SIGINT);
        inner.Remove();
        EXPECT_EQ(innerCalls.load(), 1) << round;
    }
    outer.Remove();
    EXPECT_EQ(outerCalls.load(), 0);
}

// The console control's copy in the test's shared library, with the calls that install a handler
// there and remove it; closed at the end.
class LibraryCopy {
public:
    LibraryCopy()
        : library(dlopen(FRELK_CONSOLE_CONTROL_LIBRARY, RTLD_NOW | RTLD_LOCAL)),
          install(library == nullptr ? nullptr
                                     : reinterpret_cast<void (*)(void (*)(void*, int), void*)>(
                                           dlsym(library, "InstallLibraryHandler"))),
          remove(library == nullptr
                     ? nullptr
                     : reinterpret_cast<void (*)()>(dlsym(library, "RemoveLibraryHandler"))) {}
    ~LibraryCopy() {
        if (library != nullptr) {
            dlclose(library);
        }
    }
    LibraryCopy(const LibraryCopy&) = delete;
    LibraryCopy& operator=(const LibraryCopy&) = delete;

    bool IsLoaded() const { return install != nullptr && remove != nullptr; }
    // A handler in the library's copy that records "library SIGNAL" and takes nothing.
    void InstallRecordingHandler(Calls& calls) const {
        install(
            [](void* context, int signal) {
                static_cast<Calls*>(context)->Add("library " + std::to_string(signal));
            },
            &calls);
    }
    void RemoveHandler() const { remove(); }

private:
    void* library;
    void (*install)(void (*)(void*, int), void*);
    void (*remove)();
};

// The copy of this code in a shared library joins the chain that the program offers: its
// handler is asked first, on the program's one signal thread, and an event it declines goes on
// to the program's handler.
TEST(ConsoleControlTest, ALibrarysCopyJoinsTheProgramsChain) {
    const LibraryCopy copy;
    ASSERT_TRUE(copy.IsLoaded()) << dlerror();
    Calls calls;
    auto program = ConsoleControl::Install([&](int signal) {
        calls.Add("program " + std::to_string(signal));
        return true;
    });
    copy.InstallRecordingHandler(calls);
    kill(getpid(), SIGINT);
    EXPECT_EQ(calls.WaitFor("library 2;program 2;"), "library 2;program 2;");
    EXPECT_EQ(calls.ThreadCount(), 1u);
    copy.RemoveHandler();
    kill(getpid(), SIGTERM);
    EXPECT_EQ(calls.WaitFor("library 2;program 2;program 15;"), "library 2;program 2;program 15;");
}

// A handler installed with InstallFirst is asked before those installed after it, a library's
// copy's in the program's chain included (a windowed host's end before the handler of a run):
// what it takes reaches none of them, what it declines goes on to them as before.
TEST(ConsoleControlTest, AFirstHandlerIsAskedBeforeTheHandlersInstalledAfterIt) {
    const LibraryCopy copy;
    ASSERT_TRUE(copy.IsLoaded()) << dlerror();
    Calls calls;
    auto outer = ConsoleControl::Install([&](int signal) {
        calls.Add("outer " + std::to_string(signal));
        return true;
    });
    auto first = ConsoleControl::InstallFirst([&](int signal) {
        calls.Add("first " + std::to_string(signal));
        return signal == SIGTERM;
    });
    auto inner = ConsoleControl::Install([&](int signal) {
        calls.Add("inner " + std::to_string(signal));
        return false;
    });
    copy.InstallRecordingHandler(calls);
    kill(getpid(), SIGTERM);
    EXPECT_EQ(calls.WaitFor("first 15;"), "first 15;");
    kill(getpid(), SIGINT);
    EXPECT_EQ(calls.WaitFor("first 15;first 2;library 2;inner 2;outer 2;"),
              "first 15;first 2;library 2;inner 2;outer 2;");
    copy.RemoveHandler();
}

}  // namespace
}  // namespace platform
