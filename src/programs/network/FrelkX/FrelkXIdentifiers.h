#pragma once

#include "platform/dispatch/Dispatch.h"

// The dispatch ids of the FrelkX control's interface IFrelkCtl, for the programs that drive it.
struct FrelkXDispatchIds {
    enum : platform::DispId {
        kReset = 1,
        kVariable = 2,
        kClear = 3,
        kNextLine = 4,
        kIpAddress = 5,
        kIpPort = 6,
        kCall = 7,
        kMoreLines = 8,
        kInputVariables = 9,
        kOutputVariables = 10,
        kLineCount = 11,
        kTimeout = 12,
        kVersion = 13,
        kReadFile = 18,
        kWriteFile = 19,
        kActivateTrace = 20,
    };
};
