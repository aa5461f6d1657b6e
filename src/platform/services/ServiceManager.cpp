#include "platform/services/ServiceManager.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/SystemError.h"
#include "platform/registry/EnvironmentExpansion.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryStore.h"
#include "platform/services/CommandLine.h"
#include "platform/services/DetachedProcess.h"
#include "platform/services/ProcessStartTime.h"
#include "platform/services/ServiceInstance.h"
#include "platform/services/ServiceStatusFile.h"
#include "platform/tasking/WaitObject.h"

namespace platform {

namespace {

constexpr RegistryHive kMachine = RegistryHive::kLocalMachine;
constexpr uint32_t kPollIntervalMilliseconds = 10;
// What the status shows between the start and the process's first report.
constexpr uint32_t kStartWaitHintMilliseconds = 2000;

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string ServiceKeyPath(std::string_view serviceName) {
    return std::string(ServiceManager::kServicesKey) + "\\" + std::string(serviceName);
}

std::string StringData(std::string_view text) {
    std::string data(text);
    data.push_back('\0');
    return data;
}

std::string StringValue(const RegistryKey& key, std::string_view name) {
    const std::string data = key.QueryValue(name).data;
    return data.substr(0, data.find('\0'));
}

uint32_t DwordValue(const RegistryKey& key, std::string_view name) {
    const std::string data = key.QueryValue(name).data;
    if (data.size() < 4) {
        return 0;
    }
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
    }
    return value;
}

// The service's configuration, or nothing for a key that is not a service (no image path).
std::optional<ServiceConfig> ReadConfig(const std::string& serviceName) {
    try {
        const RegistryKey key = RegistryKey::Open(kMachine, ServiceKeyPath(serviceName), true);
        ServiceConfig config;
        config.serviceName = serviceName;
        config.imagePath = StringValue(key, "ImagePath");
        config.displayName = StringValue(key, "DisplayName");
        config.startType = DwordValue(key, "Start");
        config.account = StringValue(key, "ObjectName");
        return config;
    } catch (const SystemError& error) {
        if (error.Code() == kErrorFileNotFound) {
            return std::nullopt;
        }
        throw;
    }
}

std::vector<std::string> ServiceKeyNames() {
    try {
        return RegistryKey::Open(kMachine, ServiceManager::kServicesKey, true).SubKeyNames();
    } catch (const SystemError& error) {
        if (error.Code() == kErrorFileNotFound) {
            return {};
        }
        throw;
    }
}

void DeleteKeyTree(const std::string& path) {
    for (const std::string& subKey : RegistryKey::Open(kMachine, path, true).SubKeyNames()) {
        DeleteKeyTree(path + "\\" + subKey);
    }
    RegistryKey::Delete(kMachine, path);
}

// True while the process that wrote the record runs; an exited one that was not yet reaped,
// or a later process that reuses its id, does not.
bool IsRunning(const ServiceStatusRecord& record) {
    return ProcessStartTime(record.pid) == record.startTime;
}

// A status reported by a process that has gone since means the service stopped.
ServiceStatus EffectiveStatus(const std::optional<ServiceStatusRecord>& record) {
    if (!record) {
        return ServiceStatus{};
    }
    ServiceStatus status = record->status;
    if (status.currentState != kServiceStopped && !IsRunning(*record)) {
        status = ServiceStatus{};
        status.serviceType = record->status.serviceType;
        status.win32ExitCode = kErrorProcessAborted;
    }
    return status;
}

enum class WaitOutcome { kDone, kTimedOut, kStopped };

// Polls until done returns true, the response time runs out or the stop object (if any) is
// signalled.
WaitOutcome WaitFor(const std::function<bool()>& done, WaitObject* stop = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(ServiceManager::kResponseTimeoutMilliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return WaitOutcome::kTimedOut;
        }
        if (!PauseUnlessStopped(kPollIntervalMilliseconds, stop)) {
            return WaitOutcome::kStopped;
        }
    }
    return WaitOutcome::kDone;
}

// Sends the signal to the process that wrote the record, while it is still that process.
bool SignalRecordedProcess(const ServiceStatusRecord& record, int signal) {
    return SignalProcessIf(record.pid, signal, [&] { return IsRunning(record); });
}

// Kills the service's processes: the one that wrote the record while it is still that process,
// and every process that carries the mark of the record's start, wherever it has gone (its
// commands in process groups of their own, programs it started without waiting, also after
// the service has ended); never this process. Then waits until the recorded process is gone.
void KillServiceProcesses(const ServiceStatusRecord& record) {
    const bool ownProcess = record.pid == getpid();
    if (!ownProcess) {
        SignalRecordedProcess(record, SIGKILL);
    }
    KillServiceInstanceProcesses(record.instance);
    if (!ownProcess) {
        WaitFor([&] { return !IsRunning(record); });
    }
}

// Ends the service's processes: a running service (one that has not reported that it stopped)
// is given the stop control and the time to end its work (cut short by the stop object), then
// it is killed, if it has not ended, with every process of its start.
void EndServiceProcesses(const ServiceStatusRecord& record, WaitObject* stop) {
    if (EffectiveStatus(record).currentState != kServiceStopped) {
        SignalRecordedProcess(record, SIGTERM);
        WaitFor([&] { return !IsRunning(record); }, stop);
    }
    KillServiceProcesses(record);
}

pid_t LaunchService(const ServiceConfig& config, const std::string& instance) {
    const std::vector<std::string> arguments =
        SplitCommandLine(ExpandEnvironmentStrings(config.imagePath));
    // The service starts in "/", so it is given the registry directory as an absolute path.
    const std::string registry = std::filesystem::absolute(RegistryStore::Directory()).string();
    return StartDetachedProcess(arguments, {{"FRELK_SERVICE_NAME", config.serviceName},
                                            {"FRELK_REGISTRY", registry},
                                            {kServiceInstanceVariable, instance}});
}

}  // namespace

bool ServiceManager::IsAvailable() {
    try {
        bool created = false;
        RegistryKey::Create(kMachine, kServicesKey, {}, created);
        return true;
    } catch (const SystemError&) {
        return false;
    }
}

void ServiceManager::Create(const ServiceConfig& config) {
    ServiceStatusFile::ValidateServiceName(config.serviceName);
    const std::string_view displayName =
        config.displayName.empty() ? config.serviceName : config.displayName;
    for (const ServiceConfig& other : List()) {
        if (EqualIgnoringCase(other.serviceName, config.serviceName)) {
            throw SystemError(kErrorServiceExists);
        }
        if (EqualIgnoringCase(other.displayName, displayName) ||
            EqualIgnoringCase(other.serviceName, displayName) ||
            EqualIgnoringCase(other.displayName, config.serviceName)) {
            throw SystemError(kErrorDuplicateServiceName);
        }
    }
    const std::string path = ServiceKeyPath(config.serviceName);
    bool created = false;
    RegistryKey key = RegistryKey::Create(kMachine, path, {}, created);
    if (!created) {
        throw SystemError(kErrorServiceExists);
    }
    try {
        key.SetValue("DisplayName", kRegistryString, StringData(displayName));
        key.SetValue("ImagePath", kRegistryExpandString, StringData(config.imagePath));
        key.SetValue("Start", kRegistryDword, RegistryDwordData(config.startType));
        key.SetValue("ObjectName", kRegistryString, StringData(config.account));
    } catch (const SystemError&) {
        DeleteKeyTree(path);
        throw;
    }
}

void ServiceManager::Delete(std::string_view serviceName, WaitObject* stop) {
    const ServiceConfig config = QueryConfig(serviceName);
    const ServiceStatusFile file(config.serviceName);
    if (const std::optional<ServiceStatusRecord> record = file.Read()) {
        EndServiceProcesses(*record, stop);
    }
    DeleteKeyTree(ServiceKeyPath(config.serviceName));
    file.Remove();
}

std::vector<ServiceConfig> ServiceManager::List() {
    std::vector<ServiceConfig> services;
    for (const std::string& name : ServiceKeyNames()) {
        if (std::optional<ServiceConfig> config = ReadConfig(name)) {
            services.push_back(std::move(*config));
        }
    }
    return services;
}

ServiceConfig ServiceManager::QueryConfig(std::string_view serviceName) {
    for (const std::string& name : ServiceKeyNames()) {
        if (EqualIgnoringCase(name, serviceName)) {
            if (std::optional<ServiceConfig> config = ReadConfig(name)) {
                return *config;
            }
        }
    }
    throw SystemError(kErrorServiceDoesNotExist);
}

ServiceStatus ServiceManager::QueryStatus(std::string_view serviceName) {
    const ServiceConfig config = QueryConfig(serviceName);
    return EffectiveStatus(ServiceStatusFile(config.serviceName).Read());
}

void ServiceManager::Start(std::string_view serviceName, WaitObject* stop) {
    const ServiceConfig config = QueryConfig(serviceName);
    if (config.startType == kServiceDisabled) {
        throw SystemError(kErrorServiceDisabled);
    }
    const ServiceStatusFile file(config.serviceName);
    ServiceStatusRecord pending;
    {
        // Held until the first record is written, so the service's own reports come after it.
        const ServiceStatusFile::Lock lock(file);
        if (EffectiveStatus(file.Read()).currentState != kServiceStopped) {
            throw SystemError(kErrorServiceAlreadyRunning);
        }
        pending.instance = NewServiceInstanceToken();
        pending.pid = LaunchService(config, pending.instance);
        pending.status.serviceType = kServiceWin32OwnProcess;
        pending.status.currentState = kServiceStartPending;
        pending.status.waitHint = kStartWaitHintMilliseconds;
        pending.startTime = ProcessStartTime(pending.pid).value_or(0);
        file.Write(pending);
    }
    bool connected = false;
    const WaitOutcome outcome = WaitFor(
        [&] {
            const std::optional<ServiceStatusRecord> record = file.Read();
            connected = record && record->pid == pending.pid && record->connected;
            return connected || EffectiveStatus(record).currentState == kServiceStopped;
        },
        stop);
    if (!connected) {
        // A program that does not report to the manager is no service, and a start given up
        // leaves none: nothing of it stays.
        KillServiceProcesses(pending);
        throw SystemError(outcome == WaitOutcome::kStopped ? kErrorCancelled
                          : outcome == WaitOutcome::kDone  ? kErrorProcessAborted
                                                           : kErrorServiceRequestTimeout);
    }
}

void ServiceManager::EndStart(std::string_view serviceName) {
    const ServiceConfig config = QueryConfig(serviceName);
    const ServiceStatusFile file(config.serviceName);
    // Under the lock of the service's reports, so that it cannot report running meanwhile.
    const ServiceStatusFile::Lock lock(file);
    const std::optional<ServiceStatusRecord> record = file.Read();
    if (EffectiveStatus(record).currentState == kServiceStartPending) {
        KillServiceProcesses(*record);
    }
}

ServiceManager::StartOutcome ServiceManager::QueryStartOutcome(std::string_view serviceName) {
    const ServiceConfig config = QueryConfig(serviceName);
    const std::optional<ServiceStatusRecord> record = ServiceStatusFile(config.serviceName).Read();
    if (record && record->reachedRunning) {
        return StartOutcome::kStarted;
    }
    const ServiceStatus status = EffectiveStatus(record);
    if (status.currentState != kServiceStopped) {
        return StartOutcome::kStarting;
    }
    // A stopped record of the service's own (not one a gone process left behind) with exit
    // code 0 is a run that ended as it should.
    const bool endedWell = record && record->connected &&
                           record->status.currentState == kServiceStopped &&
                           status.win32ExitCode == 0;
    return endedWell ? StartOutcome::kStarted : StartOutcome::kFailed;
}

ServiceStatus ServiceManager::Stop(std::string_view serviceName, WaitObject* stop) {
    const ServiceConfig config = QueryConfig(serviceName);
    const ServiceStatusFile file(config.serviceName);
    const std::optional<ServiceStatusRecord> record = file.Read();
    if (EffectiveStatus(record).currentState == kServiceStopped) {
        throw SystemError(kErrorServiceNotActive);
    }
    if (!SignalRecordedProcess(*record, SIGTERM)) {
        throw SystemError(SystemErrorFromErrno(errno));
    }
    ServiceStatus status;
    const WaitOutcome outcome = WaitFor(
        [&] {
            status = EffectiveStatus(file.Read());
            return status.currentState == kServiceStopPending ||
                   status.currentState == kServiceStopped;
        },
        stop);
    switch (outcome) {
        case WaitOutcome::kDone:
            return status;
        case WaitOutcome::kTimedOut:
            throw SystemError(kErrorServiceRequestTimeout);
        case WaitOutcome::kStopped:
            break;
    }
    throw SystemError(kErrorCancelled);
}

}  // namespace platform
