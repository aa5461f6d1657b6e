#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/InternalTimer.h"
#include "engine/InternalTimerOwner.h"
#include "foundation/MultiTaskingQueue.h"
#include "foundation/TextString.h"
#include "language/ActionEnvironment.h"
#include "language/BackgroundEvents.h"
#include "language/FamilyState.h"

class EngineApp;
class MessageLooptask;
class PostProcessingMessage;

// The background events of one run: the run's internal timer, the sources that statement
// families register, the queue through which timers and sources reach the script, and the
// message-loop task whose thread ticks the timer. The script serves the events only while it
// waits for them, at RUN and after its main program.
//
// The message-loop task starts when the script first waits for a timer, so a run without
// timers starts no thread.
class PostProcessing final : public FamilyState,
                             public InternalTimer,
                             public InternalTimerOwner,
                             public BackgroundEvents {
public:
    explicit PostProcessing(ActionEnvironment& environment);
    ~PostProcessing() override;

    // Script thread: the next event that calls a procedure; null when nothing is waited for
    // any more or the program is asked to stop. Events that arrived while the script was busy
    // come first; those nobody waits for any more are dropped on the way. Between waits the
    // timer's gate is closed.
    std::unique_ptr<PostProcessingMessage> WaitForNextEvent();
    // Any thread but the message loop's: releases the waiting script and stops every timer and
    // source; from then on no event is waited for. Waits for nothing.
    void CancelAllPostProcessing();
    // Script thread, after the final wait, or after a run that ended without it (STOP, an
    // error): stops every source and the timer's ticks, then lets each source finish; the first
    // failure text of one, else empty. A later call finds nothing left to finish, and gives the
    // same failure.
    TextString EndProgram();

    void SetTimerAtAction(const TextString& procedure, int64_t at, int64_t until,
                          const TextString& weekdays, int64_t period,
                          std::shared_ptr<const LinkedList> setVariables, bool skip, int64_t late) {
        SetAtAction(procedure, at, until, weekdays, period, std::move(setVariables), skip, late);
    }
    void ClearTimer() { Clear(); }

    // Script thread: the current event. EndCurrentEvent lets its data end it and forgets it.
    void EndCurrentEvent();
    void SetCurrentEvent(PostProcessingMessage& message);

    void StopBackgroundWork() override { CancelAllPostProcessing(); }

    void AddEventSource(BackgroundEventSource& source) override;
    void RemoveEventSource(BackgroundEventSource& source) override;
    void PostEvent(const TextString& procedure, std::unique_ptr<BackgroundEventData> data,
                   const TextString& text, int32_t value) override;
    void WakeWaiter() override { events.Wake(); }
    BackgroundEventData* GetCurrentEventData() override { return currentData.get(); }
    const TextString& GetCurrentEventText() override { return currentText; }
    int32_t GetCurrentEventValue() override { return currentValue; }
    void Sleeping(int32_t seconds) override { InternalTimer::Sleeping(seconds); }

    void PostEvent(std::unique_ptr<PostProcessingMessage> message) override;
    void SetTick(int64_t seconds) override;

    // The message loop's side (its thread).
    void LoopStarted() { ResetTick(); }
    void HandleLoopCommand(uint64_t command);
    // Stops the program with "Timer Program Exception" and releases the waiting script.
    void LoopFailed();

private:
    // Waits for the next queued item while the timer and the sources are let through.
    std::unique_ptr<PostProcessingMessage> WaitForQueuedItem(bool timersWaiting);
    std::unique_ptr<PostProcessingMessage> TakeQueuedItem();
    bool AnySourceWaitedFor();
    template <class Call>
    void ForEachSource(Call call);
    // Starts the message-loop task when it does not run; false when it cannot be started.
    bool PostLoopCommand(uint64_t command);
    bool StartLoopTask();

    EngineApp* application;
    MultiTaskingQueue events;
    std::atomic<bool> stopped{false};

    std::mutex sourcesLock;
    std::vector<BackgroundEventSource*> sources;

    // The running loop task, compared but never followed once it may have ended.
    MessageLooptask* loopTask = nullptr;
    uint32_t loopThreadId = 0;

    // What the sources could not finish at the program's end.
    TextString endFailure;
    std::unique_ptr<BackgroundEventData> currentData;
    TextString currentText;
    int32_t currentValue = 0;
};
