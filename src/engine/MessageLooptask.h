#pragma once

#include <cstdint>

#include "foundation/MultiTaskingWorkTask.h"

class PostProcessing;

// The post-processing message loop of one run: its thread owns the timer that ticks the run's
// internal timer and carries out the commands that post-processing posts to it.
class MessageLooptask final : public MultiTaskingWorkTask {
public:
    // Commands, posted as WM_COMMAND with the number as wParam.
    static constexpr uint64_t kMessageLoopStartTimer = 0;
    static constexpr uint64_t kMessageLoopStopAll = 1;

    explicit MessageLooptask(PostProcessing& owner) : owner(owner) {}

    // Until WM_QUIT or the task's stop request. An exception ends the loop and stops the
    // program with "Timer Program Exception".
    void RunTask() override;

private:
    void Loop();

    PostProcessing& owner;
};
