#pragma once

#include <cstdint>

namespace platform {

enum ServiceState : uint32_t {
    kServiceStopped = 1,
    kServiceStartPending = 2,
    kServiceStopPending = 3,
    kServiceRunning = 4,
};

enum ServiceControl : uint32_t {
    kServiceControlStop = 1,
    kServiceControlInterrogate = 4,
};

enum ServiceStartType : uint32_t {
    kServiceAutoStart = 2,
    kServiceDemandStart = 3,
    kServiceDisabled = 4,
};

inline constexpr uint32_t kServiceWin32OwnProcess = 0x10;

// A service's status as it reports it, field for field the Win32 service status record.
struct ServiceStatus {
    uint32_t serviceType = 0;
    uint32_t currentState = kServiceStopped;
    uint32_t controlsAccepted = 0;
    uint32_t win32ExitCode = 0;
    uint32_t serviceSpecificExitCode = 0;
    uint32_t checkPoint = 0;
    uint32_t waitHint = 0;
};

}  // namespace platform
