/*
 * Serves a listening socket and its accepted connections from one message loop. Server
 * notifications create connections, which are kept in a map by id; messages for a connection are
 * looked up there, handed over, and followed by a check whether it wants to end. The loop quits
 * once the server is closed and the map is empty, whichever happens last.
 */
#include "network/IpListenerTask.h"

#include <algorithm>
#include <cstdio>

#include "network/IpNotifyTarget.h"
#include "network/IpSimpleConnectionBase.h"
#include "platform/sockets/DescriptorLimit.h"
#include "platform/tasking/MessageLoop.h"

namespace {

// Divides before multiplying, so a huge limit cannot overflow. A limit of 1024 gives 768
// connections, 4096 gives 3072 and is cut to 1000, and a limit below 4 still gives 1.
int32_t ConnectionLimit() {
    const int usable = platform::OpenDescriptorLimit() / 4 * 3;
    return std::clamp(usable / IpListenerTask::kDescriptorsPerConnection, 1,
                      IpListenerTask::kMaxConnections);
}

}  // namespace

IpListenerTask::IpListenerTask(std::shared_ptr<IpListener::Status> status, int port,
                               IpListener::Factory factory, void* factoryArgument,
                               int32_t codingKey, const char* bindAddress, bool simpleMode,
                               IpListener::AcceptGate acceptGate)
    : status(std::move(status)),
      simpleMode(simpleMode),
      factory(factory),
      factoryArgument(factoryArgument),
      acceptGate(std::move(acceptGate)),
      codingKey(codingKey),
      bindAddress(bindAddress),
      port(port),
      connectionCount(std::make_shared<IpConnectionCount>(ConnectionLimit())) {}

// Returns true whether or not the port could be opened: the outcome arrives later as a
// kServerMessage notification. The gate is set before the server starts, so it already applies to
// the first connection.
bool IpListenerTask::StartTask() {
    server = std::make_unique<IpSimpleConnectionServer>();
    if (acceptGate) {
        server->SetAcceptGate([this] { return acceptGate(GetThreadId()); });
    }
    server->Start(bindAddress.GetText(), port, kServerMessage, 0, 0, connectionCount);
    return true;
}

void IpListenerTask::EndTask() {
    // IpListener::Start waits without a time limit, so a task that ends early must still report
    // something to release it.
    if (!startReported) {
        ReportStart("The listener ended before it listened");
    }
    StopListening();
    for (auto& [id, connection] : connections) {
        connection->EndNow();
    }
    connections.clear();
}

bool IpListenerTask::HandleMessage(const platform::Message& message) {
    switch (message.message) {
        case kServerMessage:
            OnServerNotification(static_cast<int32_t>(message.wParam));
            return true;
        case IpConnectionTask::kNotifyMessage: {
            // Messages may still be queued for a connection that has ended. Looking up the id,
            // instead of carrying a pointer, lets them find nothing and be dropped.
            auto connection = connections.find(static_cast<std::uint64_t>(message.lParam));
            if (connection != connections.end()) {
                connection->second->HandleNotification(static_cast<int32_t>(message.wParam));
                EndIfClosing(connection);
            }
            return true;
        }
        case IpConnectionTask::kCommandMessage: {
            auto connection = connections.find(message.wParam);
            if (connection != connections.end()) {
                connection->second->HandleCommand(message.lParam);
                EndIfClosing(connection);
            }
            return true;
        }
        case platform::WM_COMMAND:
            if (message.wParam == kResumeAccepting) {
                // The gate may report room after the listening socket was closed.
                if (server) {
                    server->ResumeAccepting();
                }
                return true;
            }
            if (message.wParam != kStopListening) {
                return false;
            }
            StopListening();
            EndWhenIdle();
            return true;
        default:
            return false;
    }
}

void IpListenerTask::OnServerNotification(int32_t code) {
    // Notifications posted before the server was closed can still arrive here.
    if (!server) {
        return;
    }
    switch (code) {
        case IpNotifyTarget::kListening:
            ReportStart("");
            break;
        case IpNotifyTarget::kError:
            // Once the start has been reported nobody waits for the error text, so the error goes
            // to standard error and the ReportStart below does nothing.
            if (startReported) {
                ReportUnserved(server->GetErrorText().GetText());
            }
            ReportStart(server->GetErrorText().GetText());
            break;
        case IpNotifyTarget::kConnectionWaiting:
            StartConnection();
            break;
        default:
            break;
    }
}

// Only the first outcome reaches the listener, which reads its error text after the start.
void IpListenerTask::ReportStart(const char* errorText) {
    if (startReported) {
        return;
    }
    startReported = true;
    // The text is written before the event is set, because the listener's thread reads it as soon
    // as it wakes.
    status->errorText = errorText;
    status->started.SetState();
}

void IpListenerTask::StartConnection() {
    std::unique_ptr<IpConnectionTask> connection(factory(factoryArgument));
    if (!connection) {
        server->TakeWaitingConnection().reset();
        return;
    }
    connection->Prepare(simpleMode, codingKey, connectionCount, GetThreadId());
    // A refused connection is still waiting at the server, so it is taken and dropped here.
    if (!connection->Start(*server)) {
        server->TakeWaitingConnection().reset();
        return;
    }
    const std::uint64_t id = connection->GetAddress().id;
    connections.emplace(id, std::move(connection));
}

void IpListenerTask::ReportUnserved(const char* reason) const {
    std::fprintf(stderr, "Listener on port %d cannot serve a client: %s\n", port, reason);
}

void IpListenerTask::EndIfClosing(Connections::iterator connection) {
    // While output is still going out, End returns false and the entry stays; the next message for
    // this connection tries again. After the erase the iterator is no longer valid.
    if (!connection->second->IsClosing() || !connection->second->End()) {
        return;
    }
    connections.erase(connection);
    EndWhenIdle();
}

// Closed before the listener learns of it, which may start another on the port.
void IpListenerTask::StopListening() {
    server.reset();
    status->stopped.SetState();
}

void IpListenerTask::EndWhenIdle() {
    // Called after either condition may have changed. When listening stops with two connections
    // open, nothing happens until the second of them is erased.
    if (!server && connections.empty()) {
        platform::MessageLoop::PostQuitMessage(0);
    }
}
