#pragma once

#include <cstdint>
#include <functional>

#include "platform/SystemError.h"
#include "platform/services/ServiceStatus.h"

namespace platform {

// ServiceDispatcher::Run could not connect the process to the service manager.
class ServiceConnectError : public SystemError {
public:
    using SystemError::SystemError;
};

// The service process's side of the service manager: connects the process, runs the service's
// main function on a thread of its own, turns SIGTERM into stop controls for the registered
// handler, and records the status the service reports in its status file.
class ServiceDispatcher {
public:
    using ControlHandler = void (*)(uint32_t control);
    // Identifies one registration of a control handler; 0 is none.
    using StatusHandle = uint64_t;

    // How long Run waits for the service thread after the stopped state was reported.
    static constexpr int kServiceThreadGraceMilliseconds = 5000;

    // Connects this process as the service named in FRELK_SERVICE_NAME (set by the manager when
    // it starts the service) and runs serviceMain on a new thread, while the calling thread
    // delivers stop controls. Returns when the service has reported the stopped state or
    // serviceMain has returned; when neither reported the stopped state, Run reports it with
    // exit code 1067. An exception from serviceMain or from the handler is rethrown here.
    // A service thread that is still busy after the grace time is left to end with the process.
    //
    // SIGTERM is blocked in the calling thread, and so in every thread it creates, while Run
    // runs: call it before starting other threads, which would otherwise take the signal's
    // default action.
    //
    // Throws ServiceConnectError: 1063 when the manager did not start this process, 1056 when
    // Run is already running, or the code of a failure to set up the connection.
    static void Run(const std::function<void()>& serviceMain);

    // Registers the handler that receives the controls; throws SystemError 1083 outside Run.
    static StatusHandle RegisterControlHandler(ControlHandler handler);

    // Records the service's status. Throws SystemError 6 for a handle that is not the current
    // registration, or the code of a failed write.
    static void SetStatus(StatusHandle handle, const ServiceStatus& status);
};

}  // namespace platform
