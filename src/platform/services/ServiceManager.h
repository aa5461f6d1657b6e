#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ServiceStatus.h"

namespace platform {

class WaitObject;

// One installed service.
struct ServiceConfig {
    std::string serviceName;
    std::string displayName;
    // The whole command line the manager runs; %NAME% parts are expanded at start.
    std::string imagePath;
    uint32_t startType = kServiceDemandStart;
    // The account to run under; stored for the programs that show it, never used to log on.
    std::string account;
};

// The service manager. The service database is the registry key
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services: one sub key per service with the
// values "DisplayName", "ImagePath", "Start" and "ObjectName". A started service is a detached
// process, leading its own session, that finds its name in FRELK_SERVICE_NAME and keeps
// its status in a status file (ServiceStatusFile); a stop control is SIGTERM to that process.
// Each start gives the process a mark that every process it starts inherits (ServiceInstance):
// what ends a service kills the processes with that mark, and no other.
// Only a program that reports to the manager (through ServiceDispatcher) can be a service. A
// service whose process is gone reads as stopped. Service names compare without regard to
// case. Failures throw SystemError with the Windows code.
//
// The operations that wait for a service take an optional stop object: once it is signalled
// the wait ends at once (what that leaves is told with each).
class ServiceManager {
public:
    static constexpr const char* kServicesKey = "SYSTEM\\CurrentControlSet\\Services";
    // How long Start waits for the process to connect and Stop for the service to react.
    static constexpr int kResponseTimeoutMilliseconds = 30000;

    // True when the service database can be opened.
    static bool IsAvailable();

    // 1073 when the service name exists; 1078 when the display name is taken by another
    // service's display or service name; 123 for an invalid service name. An empty display
    // name means the service name.
    static void Create(const ServiceConfig& config);
    // Ends a service that has not stopped (the stop control, then a kill of its processes once
    // it has ended or when it does not end in time, or at once on the stop), and what a service
    // that has ended left running, and removes it from the database.
    static void Delete(std::string_view serviceName, WaitObject* stop = nullptr);
    // Every installed service, sorted by service name without regard to case.
    static std::vector<ServiceConfig> List();
    // 1060 when there is no such service.
    static ServiceConfig QueryConfig(std::string_view serviceName);
    static ServiceStatus QueryStatus(std::string_view serviceName);

    // Starts the service's process and returns once it has connected (its dispatcher runs).
    // 1058 disabled, 1056 already running, 2/5/193 the program cannot be run, 1067 the process
    // ended without connecting, 1053 it did not connect in time, 1223 the stop came first; a
    // start that fails kills the processes it launched.
    static void Start(std::string_view serviceName, WaitObject* stop = nullptr);
    // Sends the stop control and returns the status once the service has taken it (stop
    // pending or stopped). 1062 when the service is not running, 1053 when it did not react,
    // 1223 when the stop came first (the service has the control and goes on stopping).
    static ServiceStatus Stop(std::string_view serviceName, WaitObject* stop = nullptr);
    // Kills the processes of a service that is still starting: a start that its caller gives
    // up. Nothing happens to a service that runs or has stopped.
    static void EndStart(std::string_view serviceName);

    // How the service's last start went, judged by what the service has reported since, never
    // by the state it is in now: a service that went from start pending to running to stopped
    // between two looks has started all the same.
    enum class StartOutcome {
        // Neither started nor failed yet: still start pending (or stopping before it ran).
        kStarting,
        // It reported running, however soon it ended after, or it connected and stopped with
        // exit code 0.
        kStarted,
        // It ended without connecting, or without reporting running and with an error.
        kFailed,
    };
    static StartOutcome QueryStartOutcome(std::string_view serviceName);
};

}  // namespace platform
