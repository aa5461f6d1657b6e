/*
 * Connects the process to its service's status file, runs the service's main function on a thread
 * of its own and turns SIGTERM into a stop control. Run keeps SIGTERM blocked and polls a signalfd
 * for it, together with an eventfd that the service's side signals. Run, RegisterControlHandler
 * and SetStatus share the connection under its mutex, while a separate shared state carries the
 * thread's outcome. A service has to register its handler before it can report, since SetStatus
 * accepts only the handle from the latest registration.
 */
#include "platform/services/ServiceDispatcher.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/SystemError.h"
#include "platform/services/ProcessStartTime.h"
#include "platform/services/ServiceInstance.h"
#include "platform/services/ServiceStatusFile.h"

namespace platform {

namespace {

// What the status shows from the connection until the service's first report.
constexpr uint32_t kConnectWaitHintMilliseconds = 2000;

// Owns an open descriptor. It has to be built directly from the call that opens it, because a
// negative value is turned into an error from the current errno.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {
        if (fd < 0) {
            throw SystemError(SystemErrorFromErrno(errno));
        }
    }
    ~Descriptor() { close(fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd; }

private:
    int fd;
};

// Wakes the dispatching thread. Shared with the service thread, which may outlive Run.
class Wakeup {
public:
    // Non-blocking, so Clear returns at once when nothing was signalled. Signals sent before a
    // Clear add up in the counter and are all taken by one read.
    Wakeup() : event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    int Fd() const { return event.Get(); }
    void Signal() const {
        const uint64_t one = 1;
        (void)!write(event.Get(), &one, sizeof one);
    }
    void Clear() const {
        uint64_t count = 0;
        (void)!read(event.Get(), &count, sizeof count);
    }

private:
    Descriptor event;
};

// The service thread's outcome, shared between the thread and Run.
struct ServiceThreadState {
    // Guards finished and failure; wakeup is used without it.
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    std::exception_ptr failure;
    Wakeup wakeup;
};

// The process's connection to the manager; only one per process.
struct Connection {
    std::mutex mutex;
    // While this is set, file and serviceThread hold values, which RegisterControlHandler and
    // SetStatus rely on.
    bool running = false;
    std::optional<ServiceStatusFile> file;
    // The mark of the start that launched this process, kept in every record it writes.
    std::string instance;
    ServiceDispatcher::ControlHandler handler = nullptr;
    ServiceDispatcher::StatusHandle handle = 0;
    // Carries on from one connection to the next, so a handle from an earlier registration does
    // not match the current one.
    ServiceDispatcher::StatusHandle lastHandle = 0;
    bool reachedRunning = false;
    bool stoppedReported = false;
    std::shared_ptr<ServiceThreadState> serviceThread;
};

Connection& TheConnection() {
    // Never destroyed: a service thread left running may still report while the process ends.
    static Connection* const connection = new Connection();
    return *connection;
}

// Writes the record under the service's lock; the connection's mutex is held by the caller.
// Once the running state has been written, every later record says so.
void WriteStatus(Connection& connection, const ServiceStatus& status) {
    ServiceStatusRecord record;
    record.status = status;
    record.pid = getpid();
    // Zero is recorded when the start time cannot be read.
    record.startTime = ProcessStartTime(record.pid).value_or(0);
    record.instance = connection.instance;
    record.connected = true;
    record.reachedRunning = connection.reachedRunning || status.currentState == kServiceRunning;
    const ServiceStatusFile::Lock lock(*connection.file);
    connection.file->Write(record);
    // Taken over only after Write has returned, so a write that throws leaves the flag as it was.
    connection.reachedRunning = record.reachedRunning;
}

void Connect(const char* serviceName, std::shared_ptr<ServiceThreadState> serviceThread) {
    Connection& connection = TheConnection();
    std::lock_guard lock(connection.mutex);
    if (connection.running) {
        throw ServiceConnectError(kErrorServiceAlreadyRunning);
    }
    connection.file.emplace(serviceName);
    connection.instance = OwnServiceInstanceToken();
    connection.reachedRunning = false;
    ServiceStatus connected;
    connected.serviceType = kServiceWin32OwnProcess;
    connected.currentState = kServiceStartPending;
    connected.checkPoint = 1;
    connected.waitHint = kConnectWaitHintMilliseconds;
    WriteStatus(connection, connected);
    // Set only once the first record is written. If the file or the write throws, the connection
    // still counts as not running and a later attempt can start afresh.
    connection.running = true;
    connection.stoppedReported = false;
    connection.handler = nullptr;
    connection.handle = 0;
    connection.serviceThread = std::move(serviceThread);
}

void Disconnect() {
    Connection& connection = TheConnection();
    std::lock_guard lock(connection.mutex);
    // A service that ended without reporting stopped gets a last record with the aborted exit
    // code.
    if (!connection.stoppedReported) {
        ServiceStatus aborted;
        aborted.serviceType = kServiceWin32OwnProcess;
        aborted.win32ExitCode = kErrorProcessAborted;
        try {
            WriteStatus(connection, aborted);
        } catch (const SystemError&) {
            // The manager reads a service whose process has gone as stopped anyway.
        }
    }
    // Done even when that write failed. A service thread still running then gets an invalid handle
    // error from SetStatus instead of using the file that is closed here.
    connection.running = false;
    connection.file.reset();
    connection.handler = nullptr;
    connection.handle = 0;
    connection.serviceThread.reset();
}

bool StoppedReported() {
    Connection& connection = TheConnection();
    std::lock_guard lock(connection.mutex);
    return connection.stoppedReported;
}

// Gives a copy, so the handler is called without the mutex. A handler that reports through
// SetStatus takes that mutex itself and would otherwise deadlock.
ServiceDispatcher::ControlHandler CurrentHandler() {
    Connection& connection = TheConnection();
    std::lock_guard lock(connection.mutex);
    return connection.handler;
}

sigset_t TerminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// Blocks SIGTERM in the calling thread while it lives; consumes what is still pending before
// it restores the former mask.
class TerminationBlock {
public:
    TerminationBlock() {
        const sigset_t signals = TerminationSignals();
        // A signalfd receives only signals that are blocked from ordinary delivery. The service
        // thread starts while this holds and inherits the mask, so SIGTERM is not delivered there
        // either.
        pthread_sigmask(SIG_BLOCK, &signals, &former);
    }
    ~TerminationBlock() {
        const sigset_t signals = TerminationSignals();
        const timespec noWait{};
        // Returns the signal's number while one is pending and -1 when none is left. A late
        // SIGTERM would otherwise take effect as soon as the former mask is back.
        while (sigtimedwait(&signals, nullptr, &noWait) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &former, nullptr);
    }
    TerminationBlock(const TerminationBlock&) = delete;
    TerminationBlock& operator=(const TerminationBlock&) = delete;

private:
    sigset_t former{};
};

// Reading takes the signal off the pending ones. The descriptor does not block, so without a
// signal the read fails and this gives false.
bool ReadTermination(int signalFd) {
    signalfd_siginfo info{};
    return read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}

bool HasFinished(ServiceThreadState& serviceThread) {
    std::lock_guard lock(serviceThread.mutex);
    return serviceThread.finished;
}

// Delivers stop controls until the service has reported stopped or its thread has ended. A
// stop that comes before the service has registered its handler waits for the handler.
std::exception_ptr DispatchControls(int signalFd, ServiceThreadState& serviceThread) {
    pollfd watched[2] = {{signalFd, POLLIN, 0}, {serviceThread.wakeup.Fd(), POLLIN, 0}};
    bool stopRequested = false;
    // Tested anew after each wakeup. A change between this test and the poll is not missed,
    // because the eventfd stays readable until it is cleared.
    while (!HasFinished(serviceThread) && !StoppedReported()) {
        if (stopRequested) {
            if (ServiceDispatcher::ControlHandler handler = CurrentHandler()) {
                // Cleared before the call, so one request gives one call. A SIGTERM that arrives
                // during the handler stays pending for the next poll.
                stopRequested = false;
                try {
                    handler(kServiceControlStop);
                } catch (...) {
                    return std::current_exception();
                }
                // Back to the loop's test without polling, since the handler may already have
                // reported stopped.
                continue;
            }
        }
        // Waits without a time limit. SIGTERM ends the wait through the first descriptor; a
        // registered handler, a stopped report and the thread's end do so through the second.
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw SystemError(SystemErrorFromErrno(errno));
        }
        if ((watched[1].revents & POLLIN) != 0) {
            serviceThread.wakeup.Clear();
        }
        if ((watched[0].revents & POLLIN) != 0 && ReadTermination(signalFd)) {
            stopRequested = true;
        }
    }
    return nullptr;
}

// Joins the service thread, or leaves it to the end of the process when it does not finish
// within the grace time.
void FinishServiceThread(std::thread& thread, ServiceThreadState& state) {
    std::unique_lock lock(state.mutex);
    const bool finished = state.finishedChanged.wait_for(
        lock, std::chrono::milliseconds(ServiceDispatcher::kServiceThreadGraceMilliseconds),
        [&state] { return state.finished; });
    lock.unlock();
    // Once finished is set the thread has only its two notifications left, so the join is short. A
    // detached thread keeps the state alive through its own shared pointer.
    if (finished) {
        thread.join();
    } else {
        thread.detach();
    }
}

}  // namespace

void ServiceDispatcher::Run(const std::function<void()>& serviceMain) {
    const char* serviceName = std::getenv("FRELK_SERVICE_NAME");
    if (serviceName == nullptr || *serviceName == '\0') {
        throw ServiceConnectError(kErrorFailedServiceControllerConnect);
    }
    // Comes before the signalfd and the thread, which both need the signal blocked. Declared ahead
    // of them, it is also destroyed after them.
    const TerminationBlock block;
    std::optional<Descriptor> signalFd;
    std::shared_ptr<ServiceThreadState> serviceThread;
    try {
        const sigset_t signals = TerminationSignals();
        signalFd.emplace(signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
        serviceThread = std::make_shared<ServiceThreadState>();
        Connect(serviceName, serviceThread);
    } catch (const ServiceConnectError&) {
        throw;
    } catch (const SystemError& error) {
        // A SystemError from the descriptors or from Connect keeps its code but changes type, so
        // callers can tell a failed connection from a failure of the service.
        throw ServiceConnectError(error.Code());
    }

    std::thread thread;
    try {
        // Both are captured by value, since the thread may outlive this call and the caller's
        // function object.
        thread = std::thread([serviceThread, serviceMain] {
            std::exception_ptr failure;
            try {
                serviceMain();
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(serviceThread->mutex);
                serviceThread->finished = true;
                serviceThread->failure = failure;
            }
            // Both are needed: FinishServiceThread waits on the condition, while DispatchControls
            // sleeps in poll and sees only the eventfd.
            serviceThread->finishedChanged.notify_all();
            serviceThread->wakeup.Signal();
        });
    } catch (...) {
        // Without a thread no report would follow, so the start pending record is replaced and the
        // connection is freed.
        Disconnect();
        throw;
    }
    std::exception_ptr failure;
    try {
        failure = DispatchControls(signalFd->Get(), *serviceThread);
    } catch (...) {
        // Kept for later, because leaving with a thread neither joined nor detached would
        // terminate the process.
        failure = std::current_exception();
    }
    FinishServiceThread(thread, *serviceThread);
    // Comes after the grace time, so that the service can still write its last reports while it
    // finishes.
    Disconnect();
    // A failure of the dispatching or the handler goes before one of the service's main function.
    // The lock is needed because a detached thread may be storing its failure just now.
    if (!failure) {
        std::lock_guard lock(serviceThread->mutex);
        failure = serviceThread->failure;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

ServiceDispatcher::StatusHandle ServiceDispatcher::RegisterControlHandler(ControlHandler handler) {
    Connection& connection = TheConnection();
    std::lock_guard lock(connection.mutex);
    if (!connection.running) {
        throw SystemError(kErrorServiceNotInExe);
    }
    // Registering again replaces the handler and makes the former handle invalid.
    connection.handler = handler;
    connection.handle = ++connection.lastHandle;
    // The dispatching thread may be holding a stop that came before there was a handler.
    connection.serviceThread->wakeup.Signal();
    return connection.handle;
}

void ServiceDispatcher::SetStatus(StatusHandle handle, const ServiceStatus& status) {
    Connection& connection = TheConnection();
    std::lock_guard lock(connection.mutex);
    // The stored handle is 0 until a handler is registered, so a passed 0 has to be refused
    // separately or it would match.
    if (!connection.running || handle == 0 || handle != connection.handle) {
        throw SystemError(kErrorInvalidHandle);
    }
    WriteStatus(connection, status);
    if (status.currentState == kServiceStopped) {
        // Noted only after the write has succeeded. If it throws, Disconnect still writes the
        // aborted record unless a later report gets through.
        connection.stoppedReported = true;
        connection.serviceThread->wakeup.Signal();
    }
}

}  // namespace platform
