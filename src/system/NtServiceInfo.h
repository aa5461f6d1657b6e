#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// One service as the service manager reports it.
struct NtServiceInfo {
    static constexpr int32_t kStartUndefined = 0;
    static constexpr int32_t kStartDisabled = 1;
    static constexpr int32_t kStartAutomatic = 2;
    static constexpr int32_t kStartManual = 3;
    static constexpr int32_t kStateRunning = 1;
    static constexpr int32_t kStatePending = 2;
    static constexpr int32_t kStateStopped = 3;

    TextString displayName;
    TextString serviceName;
    // The whole command line the manager runs.
    TextString command;
    int32_t startMode = kStartUndefined;
    int32_t state = kStateStopped;
};
