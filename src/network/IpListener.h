#pragma once

#include <cstdint>

#include "foundation/MultiTaskingEvent.h"
#include "foundation/TextString.h"

class IpConnectionTask;
class IpListenerTask;

// Listens on a port through a listener task of its own, which starts one connection task, made
// by the factory, for every incoming connection.
class IpListener {
public:
    // Receives the factory argument and returns a new connection task that is not started.
    using Factory = IpConnectionTask* (*)(void* argument);

    IpListener() = default;
    ~IpListener();
    IpListener(const IpListener&) = delete;
    IpListener& operator=(const IpListener&) = delete;

    void SetSimpleMode(bool simple) { simpleMode = simple; }
    // True when listening; otherwise the error text says why and no task is left running.
    bool Start(int port, Factory factory, void* factoryArgument, int32_t codingKey,
               const char* bindAddress);
    // Removes the listener task, waiting until it has closed.
    void Stop();
    void WaitUntilStopped();
    const TextString& GetErrorText() const { return errorText; }

private:
    friend class IpListenerTask;

    IpListenerTask* task = nullptr;
    MultiTaskingEvent started;
    MultiTaskingEvent stopped;
    bool simpleMode = false;
    TextString errorText;
};
