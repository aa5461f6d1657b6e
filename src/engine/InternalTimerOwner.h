#pragma once

#include <cstdint>
#include <memory>

class PostProcessingMessage;

// Where the internal timer hands its activations, and the thread whose ticks drive it: the
// post-processing message loop.
class InternalTimerOwner {
public:
    virtual ~InternalTimerOwner() = default;

    // Any thread: passes the message to the script waiting for background events.
    virtual void PostEvent(std::unique_ptr<PostProcessingMessage> message) = 0;
    // On the owner's thread: calls InternalTimer::TimerProc every seconds from now on,
    // replacing an earlier setting; 0 ends the ticks.
    virtual void SetTick(int64_t seconds) = 0;
};
