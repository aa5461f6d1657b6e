/*
 * Runs the broker on the thread that calls StartProgram, with one listener for providers and one
 * for callers. Listeners, peers and the timer all report through that thread's message loop, so
 * the connection list is used there without a lock. RunMessageLoop sorts the messages: listener
 * events create peers, timer ticks check time-outs, and the rest is offered to the connection
 * list. Stop comes from another thread and shares only the fields under the mutex.
 */
#include "network/service/ServiceBroker.h"

#include <chrono>
#include <string>

#include "foundation/DebugTracer.h"
#include "network/IpNotifyTarget.h"
#include "network/service/Provider.h"
#include "network/service/User.h"
#include "platform/tasking/MessageLoop.h"

namespace {

// The windowing library's idle message, which the loop skips.
constexpr std::uint32_t kIdleMessage = 874;
constexpr std::uint64_t kTimerId = 1;
constexpr uint32_t kProgramTraces = 0x1;
constexpr uint32_t kMessageTraces = 0x10;

}  // namespace

ServiceBroker::ServiceBroker(BrokerConnectionList::Logger log, bool quiet,
                             BrokerConnectionList::Clock clock)
    : connections(std::move(log), quiet, std::move(clock)) {}

ServiceBroker::~ServiceBroker() = default;

int64_t ServiceBroker::SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int32_t ServiceBroker::StartProgram(int requestedServerPort, int requestedClientPort) {
    // A port of zero or less selects the default.
    serverPort = requestedServerPort > 0 ? requestedServerPort : kDefaultServerPort;
    clientPort = requestedClientPort > 0 ? requestedClientPort : kDefaultClientPort;
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    {
        // The check and the start share one lock with Stop. A Stop that came first makes the
        // program return before it listens, and a later one finds the thread id already set for
        // its quit message.
        std::lock_guard lock(mutex);
        if (stopRequested) {
            return 0;
        }
        loopThread = loop.GetThreadId();
        running = true;
    }
    providerListener = std::make_unique<IpSimpleConnectionServer>();
    callerListener = std::make_unique<IpSimpleConnectionServer>();
    // Both listeners get the same count, so providers and callers draw on one limit.
    providerListener->Start(nullptr, serverPort, kProviderListenerMessage, 0, loopThread,
                            connections.GetCountLimit());
    callerListener->Start(nullptr, clientPort, kCallerListenerMessage, 0, loopThread,
                          connections.GetCountLimit());
    loop.SetTimer(0, kTimerId, kTimerMilliseconds);
    RunMessageLoop();
    FRELK_TRACE(kProgramTraces, "MyApp", "StartProgram() - RunMessageLoop() ended");
    loop.KillTimer(0, kTimerId);
    connections.LogDroppedRequests();
    // The peers go first, then the listeners, and MarkEnded comes last, so that Stop returns only
    // when all connections are down.
    connections.RemoveAll();
    providerListener.reset();
    callerListener.reset();
    MarkEnded();
    return 0;
}

void ServiceBroker::Stop() {
    // Must not be called on the loop's own thread, which would wait for itself to end. When the
    // program is not running, the wait returns at once. Otherwise it lets go of the mutex while
    // waiting, and MarkEnded needs that mutex to report the end.
    std::unique_lock lock(mutex);
    stopRequested = true;
    if (running) {
        platform::MessageLoop::PostThreadMessage(loopThread, platform::WM_QUIT, 0, 0);
    }
    loopChanged.wait(lock, [this] { return !running; });
}

void ServiceBroker::RunMessageLoop() {
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    platform::Message message;
    for (;;) {
        const int got = loop.GetMessage(message);
        FRELK_TRACE(kMessageTraces, "MyApp::RunMessageLoop", "GetMessage(%ld,%ld,%ld) rc=%ld",
                    static_cast<long>(message.message), static_cast<long>(message.wParam),
                    static_cast<long>(message.lParam), static_cast<long>(got));
        // Zero is the quit message that Stop posts, and a negative value is a failure; both end
        // the loop.
        if (got <= 0) {
            break;
        }
        if (message.message == kIdleMessage) {
            continue;
        }
        // Thread messages have no window. The timer and the two listener messages are tested
        // before the peers' ids, and what no peer claims goes to the ordinary dispatch, as do all
        // messages with a window.
        if (message.window == 0 && message.message == platform::WM_TIMER) {
            connections.CheckTimeouts();
        } else if (message.window == 0 && message.message == kProviderListenerMessage) {
            // A listener puts its notification code in wParam. Peers do the same and add their
            // serial in lParam.
            OnListenerNotification(true, static_cast<std::int64_t>(message.wParam));
        } else if (message.window == 0 && message.message == kCallerListenerMessage) {
            OnListenerNotification(false, static_cast<std::int64_t>(message.wParam));
        } else if (message.window != 0 ||
                   !connections.Dispatch(message.message, message.wParam, message.lParam)) {
            loop.DispatchMessage(message);
        }
    }
}

void ServiceBroker::OnListenerNotification(bool providerSide, std::int64_t code) {
    IpSimpleConnectionServer& listener = providerSide ? *providerListener : *callerListener;
    TextString line;
    switch (code) {
        case IpNotifyTarget::kError:
            line = providerSide ? "Service provider error: " : "User error: ";
            line.Append(listener.GetErrorText());
            connections.Log(line);
            break;
        case IpNotifyTarget::kListening:
            line = providerSide ? "Service listener for port " : "Client listener for port ";
            line.Append(std::to_string(providerSide ? serverPort : clientPort).c_str());
            line.Append(" started");
            connections.Log(line);
            break;
        // The new peer must be handed to Add with the listener that reported, as Add accepts the
        // waiting connection from it. A caller is also given the current time of the broker's
        // clock.
        case IpNotifyTarget::kConnectionWaiting:
            if (providerSide) {
                connections.Add(std::make_unique<Provider>(connections), listener, true);
            } else {
                connections.Add(std::make_unique<User>(connections, connections.Now()), listener,
                                false);
            }
            break;
        default:
            break;
    }
}

void ServiceBroker::MarkEnded() {
    std::lock_guard lock(mutex);
    running = false;
    // Notifying under the lock keeps Stop from returning before the call is done.
    loopChanged.notify_all();
}
