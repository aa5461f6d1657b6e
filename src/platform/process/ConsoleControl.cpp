#include "platform/process/ConsoleControl.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/SystemError.h"

namespace platform {

// The chain of a program as the other copies of this code in its process reach it: C calls
// only, as the copies share no C++ objects and no exceptions. `call(context, signal)` is a
// handler of another copy, asked before the others when `first` is set; `add` gives the id that
// `remove` takes, or 0 with the error code of the failure in `error`.
struct SharedConsoleChain {
    uint64_t (*add)(bool (*call)(void* context, int signal), void* context, bool first,
                    int32_t* error);
    void (*remove)(uint64_t id);
    bool (*pending)();
};

}  // namespace platform

// The program's chain, for the copies in the shared libraries it loads. Every copy defines it;
// a program that shares its chain exports it (see ConsoleControl.h).
extern "C" const platform::SharedConsoleChain* FrelkConsoleControlChain();

namespace platform {

namespace {

constexpr const char* kSharedChainEntry = "FrelkConsoleControlChain";
constexpr std::array<int, 3> kSignals = {SIGINT, SIGHUP, SIGTERM};
// Tells the signal thread to end; no signal has the number 0.
constexpr unsigned char kStopByte = 0;
// Asks the signal thread to report that it has dispatched every signal before it.
constexpr unsigned char kCatchUpByte = 0xFF;

// The write end of the pipe through which the signal handler hands signals to the thread; -1
// while no handler is installed. The only state the signal handler touches.
std::atomic<int> signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);
// The signals handed to the thread, and those whose handlers have all returned.
std::atomic<uint64_t> signalsArrived{0};
std::atomic<uint64_t> signalsDispatched{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free);

void OnSignal(int signal) {
    const int savedErrno = errno;
    const int pipe = signalPipe.load();
    if (pipe >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        signalsArrived.fetch_add(1);
        if (write(pipe, &byte, 1) != 1) {
            signalsArrived.fetch_sub(1);
        }
    }
    errno = savedErrno;
}

// Hands a signal that no handler took to the disposition it had before this chain existed.
void PassOn(const struct sigaction& previous, int signal) {
    if (previous.sa_flags & SA_SIGINFO) {
        siginfo_t info{};
        info.si_signo = signal;
        previous.sa_sigaction(signal, &info, nullptr);
    } else if (previous.sa_handler == SIG_DFL) {
        std::signal(signal, SIG_DFL);
        kill(getpid(), signal);
    } else if (previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    }
}

sigset_t ChainSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : kSignals) {
        sigaddset(&signals, signal);
    }
    return signals;
}

class Chain {
public:
    static Chain& Instance() {
        static Chain chain;
        return chain;
    }

    // A program that ends by exit() with a handler still installed stops the thread here.
    ~Chain() {
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
            (void)!write(signalPipe.exchange(-1), &kStopByte, 1);
            thread.join();
        }
    }

    uint64_t Add(ConsoleControl::Handler handler, bool first) {
        std::lock_guard lock(mutex);
        if (handlers.empty()) {
            StartLocked();
        }
        const uint64_t id = nextId++;
        handlers.push_back({id, first, std::move(handler)});
        return id;
    }

    void Remove(uint64_t id) {
        // A signal that came while the handler was installed is still the handler's.
        CatchUp();
        std::thread watcher;
        int watchedEnd = -1;
        int writeEnd = -1;
        {
            std::lock_guard lock(mutex);
            std::erase_if(handlers, [id](const Entry& entry) { return entry.id == id; });
            if (!handlers.empty() || !thread.joinable()) {
                return;
            }
            for (size_t i = 0; i < kSignals.size(); ++i) {
                sigaction(kSignals[i], &previous[i], nullptr);
            }
            writeEnd = signalPipe.exchange(-1);
            (void)!write(writeEnd, &kStopByte, 1);
            watcher = std::move(thread);
            watchedEnd = std::exchange(readEnd, -1);
        }
        watcher.join();
        close(watchedEnd);
        close(writeEnd);
    }

private:
    void StartLocked() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            throw SystemError(SystemErrorFromErrno(errno));
        }
        // A burst of signals must never block the signal handler; bytes beyond the pipe's
        // capacity are dropped.
        fcntl(ends[1], F_SETFL, O_NONBLOCK);
        readEnd = ends[0];
        StartWatchWithSignalsBlocked(ends[0]);
        // Signals left unread by a thread that stopped earlier are no longer waited for.
        signalsDispatched.store(signalsArrived.load());
        signalPipe.store(ends[1]);
        struct sigaction action {};
        action.sa_handler = &OnSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kSignals.size(); ++i) {
            sigaction(kSignals[i], &action, &previous[i]);
        }
    }

    // The signal thread never takes one of the chain's signals itself: it waits for their bytes,
    // so a signal held for it (as a sanitizer's runtime holds signals until the thread leaves its
    // system call) would wait for itself. The thread inherits the mask in force as it starts.
    void StartWatchWithSignalsBlocked(int watchedEnd) {
        const sigset_t handled = ChainSignals();
        sigset_t former;
        pthread_sigmask(SIG_BLOCK, &handled, &former);
        try {
            thread = std::thread([this, watchedEnd] { Watch(watchedEnd); });
        } catch (...) {
            pthread_sigmask(SIG_SETMASK, &former, nullptr);
            throw;
        }
        pthread_sigmask(SIG_SETMASK, &former, nullptr);
    }

    void Watch(int watchedEnd) {
        for (;;) {
            unsigned char byte = 0;
            const ssize_t count = read(watchedEnd, &byte, 1);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0 || byte == kStopByte) {
                return;
            }
            if (byte == kCatchUpByte) {
                ReportCaughtUp();
            } else {
                Dispatch(byte);
                signalsDispatched.fetch_add(1);
            }
        }
    }

    // Waits until the signal thread has dispatched the signals that arrived before the call.
    void CatchUp() {
        std::unique_lock lock(mutex);
        if (!thread.joinable() || thread.get_id() == std::this_thread::get_id()) {
            return;
        }
        // A pipe full of signals (it holds thousands) cannot take the request: nothing to wait
        // for then but the signals themselves, which go on as before.
        if (write(signalPipe.load(), &kCatchUpByte, 1) != 1) {
            return;
        }
        const uint64_t ticket = ++catchUpsAsked;
        caughtUp.wait(lock, [&] { return catchUpsDone >= ticket; });
    }

    void ReportCaughtUp() {
        {
            std::lock_guard lock(mutex);
            ++catchUpsDone;
        }
        caughtUp.notify_all();
    }

    // Runs under the lock, so that a registration is not removed while its handler runs.
    void Dispatch(int signal) {
        std::lock_guard lock(mutex);
        for (const bool first : {true, false}) {
            for (auto entry = handlers.rbegin(); entry != handlers.rend(); ++entry) {
                if (entry->first == first && entry->handler(signal)) {
                    return;
                }
            }
        }
        for (size_t i = 0; i < kSignals.size(); ++i) {
            if (kSignals[i] == signal) {
                PassOn(previous[i], signal);
            }
        }
    }

    std::mutex mutex;
    std::condition_variable caughtUp;
    uint64_t catchUpsAsked = 0;
    uint64_t catchUpsDone = 0;
    struct Entry {
        uint64_t id;
        bool first;
        ConsoleControl::Handler handler;
    };
    std::vector<Entry> handlers;
    uint64_t nextId = 1;
    std::thread thread;
    int readEnd = -1;
    std::array<struct sigaction, kSignals.size()> previous{};
};

// A signal the kernel holds for the process counts as well: the thread that takes it may not
// have run the signal handler yet.
bool ChainSignalPending() {
    if (signalPipe.load() < 0) {
        return false;
    }
    if (signalsArrived.load() > signalsDispatched.load()) {
        return true;
    }
    sigset_t waiting;
    sigemptyset(&waiting);
    sigpending(&waiting);
    return std::ranges::any_of(kSignals, [&](int signal) { return sigismember(&waiting, signal); });
}

// This copy's chain as it is offered to the other copies.
const SharedConsoleChain kOfferedChain = {
    [](bool (*call)(void* context, int signal), void* context, bool first,
       int32_t* error) -> uint64_t {
        try {
            return Chain::Instance().Add(
                [call, context](int signal) { return call(context, signal); }, first);
        } catch (const SystemError& failure) {
            *error = failure.Code();
        } catch (const std::exception&) {
            // No memory or no thread for the chain.
            *error = kErrorNotEnoughMemory;
        }
        return 0;
    },
    [](uint64_t id) { Chain::Instance().Remove(id); },
    &ChainSignalPending,
};

// The chain that the program offers to this copy; null when it offers none or when this copy is
// the program's own.
const SharedConsoleChain* ProgramChain() {
    static const SharedConsoleChain* const chain = []() -> const SharedConsoleChain* {
        const auto offer = reinterpret_cast<decltype(&FrelkConsoleControlChain)>(
            dlsym(RTLD_DEFAULT, kSharedChainEntry));
        return offer == nullptr || offer == &FrelkConsoleControlChain ? nullptr : offer();
    }();
    return chain;
}

// The handlers of this copy in the program's chain, kept here as the program's chain holds only
// a C call and its context.
class ProgramChainHandlers {
public:
    static ProgramChainHandlers& Instance() {
        static ProgramChainHandlers handlers;
        return handlers;
    }

    uint64_t Add(const SharedConsoleChain& chain, ConsoleControl::Handler handler, bool first) {
        auto owned = std::make_unique<ConsoleControl::Handler>(std::move(handler));
        std::lock_guard lock(mutex);
        int32_t error = 0;
        const uint64_t id = chain.add(&Call, owned.get(), first, &error);
        if (id == 0) {
            throw SystemError(error);
        }
        handlers.emplace(id, std::move(owned));
        return id;
    }

    // The program's chain waits for a call of the handler in progress.
    void Remove(const SharedConsoleChain& chain, uint64_t id) {
        chain.remove(id);
        std::lock_guard lock(mutex);
        handlers.erase(id);
    }

private:
    // A handler that throws ends the process here, as it would on a chain of this copy.
    static bool Call(void* context, int signal) noexcept {
        return (*static_cast<ConsoleControl::Handler*>(context))(signal);
    }

    std::mutex mutex;
    std::map<uint64_t, std::unique_ptr<ConsoleControl::Handler>> handlers;
};

uint64_t AddHandler(ConsoleControl::Handler handler, bool first) {
    if (const SharedConsoleChain* chain = ProgramChain()) {
        return ProgramChainHandlers::Instance().Add(*chain, std::move(handler), first);
    }
    return Chain::Instance().Add(std::move(handler), first);
}

void RemoveHandler(uint64_t id) {
    if (const SharedConsoleChain* chain = ProgramChain()) {
        ProgramChainHandlers::Instance().Remove(*chain, id);
    } else {
        Chain::Instance().Remove(id);
    }
}

}  // namespace

ConsoleControl::Registration& ConsoleControl::Registration::operator=(
    Registration&& other) noexcept {
    if (this != &other) {
        Remove();
        id = std::exchange(other.id, 0);
    }
    return *this;
}

void ConsoleControl::Registration::Remove() {
    if (id != 0) {
        RemoveHandler(std::exchange(id, 0));
    }
}

ConsoleControl::Registration ConsoleControl::Install(Handler handler) {
    return Registration(AddHandler(std::move(handler), false));
}

ConsoleControl::Registration ConsoleControl::InstallFirst(Handler handler) {
    return Registration(AddHandler(std::move(handler), true));
}

void ConsoleControl::HoldSignals() {
    const sigset_t signals = ChainSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void ConsoleControl::ReleaseSignals() {
    const sigset_t signals = ChainSignals();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

bool ConsoleControl::SignalPending() {
    if (const SharedConsoleChain* chain = ProgramChain()) {
        return chain->pending();
    }
    return ChainSignalPending();
}

}  // namespace platform

extern "C" const platform::SharedConsoleChain* FrelkConsoleControlChain() {
    return &platform::kOfferedChain;
}
