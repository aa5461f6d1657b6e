#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/ServiceStatus.h"

namespace platform {

// A status together with the process that reported it, and what that process has reported
// since the service was started: a starter's first record has neither mark, every record the
// service's own process writes has connected, and from its report of the running state on
// also reachedRunning. So a start is judged by the service's history, not by the state a look
// happens to find. The instance is the mark of the start that every process of the service
// carries (see ServiceInstance); empty in a record that names no start's processes.
struct ServiceStatusRecord {
    ServiceStatus status;
    pid_t pid = 0;
    uint64_t startTime = 0;  // see ProcessStartTime
    std::string instance;
    bool connected = false;
    bool reachedRunning = false;
};

// The file in which a service's process keeps its status for the service manager:
// "<registry directory>/services/<service name in lower case>.status", one "name value" line
// per field. Writers hold the service's lock file, so that a starter's first record and the
// service's own reports arrive in order; readers need no lock because a write replaces the
// file at once.
class ServiceStatusFile {
public:
    static constexpr size_t kMaxServiceNameBytes = 256;

    // Throws SystemError (123) for a service name that cannot name its files: empty, too long,
    // or holding a slash, a backslash or a zero byte.
    static void ValidateServiceName(std::string_view serviceName);

    // Throws as ValidateServiceName.
    explicit ServiceStatusFile(std::string_view serviceName);

    class Lock {
    public:
        explicit Lock(const ServiceStatusFile& file);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        int fd;
    };

    // Nothing when the file is missing or malformed.
    std::optional<ServiceStatusRecord> Read() const;
    // Throws SystemError when the file cannot be written.
    void Write(const ServiceStatusRecord& record) const;
    void Remove() const;

private:
    void MakeDirectory() const;

    std::string directory;
    std::string statusPath;
    std::string lockPath;
};

}  // namespace platform
