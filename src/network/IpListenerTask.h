#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "foundation/MultiTaskingUserTask.h"
#include "foundation/TextString.h"
#include "network/IpConnectionCount.h"
#include "network/IpConnectionTask.h"
#include "network/IpListener.h"
#include "network/IpSimpleConnectionServer.h"

// The task of a listener: one event loop that listens on the port and serves every accepted
// connection with a connection task made by the listener's factory. After the listener stops
// listening, the task serves on until its last connection has ended, then ends itself.
//
// It holds at most kMaxConnections at once, and fewer when the process may open few
// descriptors (each connection costs kDescriptorsPerConnection, and a quarter of the limit is
// left to the rest of the process); a connection beyond that is closed at once. A connection
// that cannot be accepted is closed too, and the reason written to standard error.
class IpListenerTask : public MultiTaskingUserTask {
public:
    static constexpr std::uint32_t kServerMessage = platform::WM_USER + 3;
    // WM_COMMAND: close the listening socket.
    static constexpr std::uint64_t kStopListening = 1;
    // WM_COMMAND: the accept gate has room again.
    static constexpr std::uint64_t kResumeAccepting = 2;
    static constexpr int32_t kMaxConnections = 1000;
    static constexpr int32_t kDescriptorsPerConnection = 1;

    IpListenerTask(std::shared_ptr<IpListener::Status> status, int port,
                   IpListener::Factory factory, void* factoryArgument, int32_t codingKey,
                   const char* bindAddress, bool simpleMode, IpListener::AcceptGate acceptGate);

protected:
    bool StartTask() override;
    void EndTask() override;
    bool HandleMessage(const platform::Message& message) override;

private:
    using Connections = std::unordered_map<std::uint64_t, std::unique_ptr<IpConnectionTask>>;

    void OnServerNotification(int32_t code);
    void ReportStart(const char* errorText);
    void StartConnection();
    void ReportUnserved(const char* reason) const;
    // Ends the connection when its last hook closed it, once its output has gone out.
    void EndIfClosing(Connections::iterator connection);
    void StopListening();
    void EndWhenIdle();

    std::shared_ptr<IpListener::Status> status;
    std::unique_ptr<IpSimpleConnectionServer> server;
    Connections connections;
    bool simpleMode;
    IpListener::Factory factory;
    void* factoryArgument;
    IpListener::AcceptGate acceptGate;
    int32_t codingKey;
    TextString bindAddress;
    int port;
    bool startReported = false;
    std::shared_ptr<IpConnectionCount> connectionCount;
};
