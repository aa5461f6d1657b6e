#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "network/IpSimpleConnectionServer.h"
#include "network/service/BrokerConnectionList.h"
#include "platform/tasking/Message.h"

// The broker of the service protocol: listens on the provider port and the caller port, keeps
// each accepted connection as a peer, checks deadlines once a second and writes a log line per
// event worth noting. Everything runs on the thread that calls StartProgram.
class ServiceBroker {
public:
    static constexpr int kDefaultServerPort = 5501;
    static constexpr int kDefaultClientPort = 5502;
    static constexpr std::uint32_t kProviderListenerMessage = 1000;
    static constexpr std::uint32_t kCallerListenerMessage = 1001;
    static constexpr std::uint32_t kTimerMilliseconds = 1000;

    ServiceBroker(BrokerConnectionList::Logger log, bool quiet,
                  BrokerConnectionList::Clock clock = SystemSeconds);
    ~ServiceBroker();
    ServiceBroker(const ServiceBroker&) = delete;
    ServiceBroker& operator=(const ServiceBroker&) = delete;

    // Listens and serves until Stop; then removes every peer and both listeners. 0 or less
    // for a port gives its default.
    int32_t StartProgram(int requestedServerPort, int requestedClientPort);
    // Any thread: ends the loop (also one that has not started yet) and waits until it has
    // ended and removed everything.
    void Stop();

    static int64_t SystemSeconds();

private:
    void RunMessageLoop();
    void OnListenerNotification(bool providerSide, std::int64_t code);
    void MarkEnded();

    BrokerConnectionList connections;
    std::unique_ptr<IpSimpleConnectionServer> providerListener;
    std::unique_ptr<IpSimpleConnectionServer> callerListener;
    int serverPort = kDefaultServerPort;
    int clientPort = kDefaultClientPort;

    std::mutex mutex;
    std::condition_variable loopChanged;
    platform::ThreadId loopThread = 0;
    bool stopRequested = false;
    bool running = false;
};
