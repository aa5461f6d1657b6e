#pragma once

#include <cstdint>

// The command ids of FrelkApp's menus and of the messages between its parts.
struct FrelkAppCommands {
    static constexpr int32_t kCancelApplication = 32773;
    static constexpr int32_t kSaveLog = 32774;
    static constexpr int32_t kClearLog = 32775;
    static constexpr int32_t kAbout = 57664;
    static constexpr int32_t kExit = 57665;
    // The background run has ended: the main frame closes for good.
    static constexpr int32_t kBackgroundEnded = 4004;
};
