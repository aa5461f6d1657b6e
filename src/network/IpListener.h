#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/MultiTaskingEvent.h"
#include "foundation/TextString.h"
#include "platform/tasking/Message.h"

class IpConnectionTask;

// Listens on a port through a listener task of its own, which serves every incoming
// connection with a connection task made by the factory, all on the listener task's one event
// loop. Stopping closes the port; the connections already accepted are served on until they
// end, and the listener task ends after the last of them.
class IpListener {
public:
    // Receives the factory argument and returns a new connection task that is not started.
    using Factory = IpConnectionTask* (*)(void* argument);
    // Asked on the listener task's thread before each connection is accepted: false holds the
    // accepting (the connections wait in the system's backlog) until the thread is told
    // IpListenerTask::kResumeAccepting.
    using AcceptGate = std::function<bool(platform::ThreadId listener)>;

    // What the listener and its task share; the task may outlive the listener.
    struct Status {
        MultiTaskingEvent started;
        MultiTaskingEvent stopped;
        TextString errorText;
    };

    IpListener() = default;
    ~IpListener();
    IpListener(const IpListener&) = delete;
    IpListener& operator=(const IpListener&) = delete;

    void SetSimpleMode(bool simple) { simpleMode = simple; }
    // Before the start; none accepts every connection at once.
    void SetAcceptGate(AcceptGate gate) { acceptGate = std::move(gate); }
    // True when listening; otherwise the error text says why.
    bool Start(int port, Factory factory, void* factoryArgument, int32_t codingKey,
               const char* bindAddress);
    // Closes the listening socket, waiting until it is closed.
    void Stop();
    const TextString& GetErrorText() const { return errorText; }

private:
    platform::ThreadId taskThread = 0;
    std::shared_ptr<Status> status;
    bool simpleMode = false;
    AcceptGate acceptGate;
    TextString errorText;
};
