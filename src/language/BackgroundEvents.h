#pragma once

#include <cstdint>
#include <memory>

#include "foundation/TextString.h"

// What a background event brings to its procedure besides the call, for the statements that
// the procedure runs (a received message and the client waiting for its answer). The source
// derives its own kind.
class BackgroundEventData {
public:
    BackgroundEventData() = default;
    BackgroundEventData(const BackgroundEventData&) = delete;
    BackgroundEventData& operator=(const BackgroundEventData&) = delete;
    virtual ~BackgroundEventData() = default;

    // Called on the script thread when the script turns to its next event while this one is
    // still the current event (for example to answer a client that got no reply).
    virtual void EndEvent() {}
    // Called on the script thread as the script takes the event from the queue: false when
    // nobody waits for what its procedure would do any more (the client that asked has gone).
    // The event is then dropped unserved, and the data deleted.
    virtual bool IsStillWanted() { return true; }
};

// A kind of background event source of a statement family (LISTEN listeners, event-log
// waits). The family registers it with the run's background events; the script then waits for
// events at RUN and after its main program as long as a timer or a registered source is
// waited for.
class BackgroundEventSource {
public:
    BackgroundEventSource() = default;
    BackgroundEventSource(const BackgroundEventSource&) = delete;
    BackgroundEventSource& operator=(const BackgroundEventSource&) = delete;
    virtual ~BackgroundEventSource() = default;

    // True while the source may still deliver an event. Asked on the script thread before
    // each wait and again after each wake-up.
    virtual bool IsWaitedFor() = 0;
    // The script begins and ends one wait for events (script thread). A source that is to
    // deliver only while the script waits starts and stops its work here.
    virtual void BeginWait() {}
    virtual void EndWait() {}
    // Stops the source for good: at the end of the main program (script thread) and when the
    // program is asked to stop (any other thread). It must return promptly and must not wait
    // for the script thread.
    virtual void StopEvents() = 0;
    // After StopEvents at the end of the main program (script thread): the source finishes
    // what it owes its partners, and may wait for that while the run's stop would end the
    // wait. A text fails the run with it.
    virtual TextString FinishEvents() { return TextString(); }
};

// The run's background events, reached through ActionEnvironment::GetBackgroundEvents. The
// events of every source go through one queue that the script takes from while it waits; an
// event that arrives while the script is busy stays queued until then.
class BackgroundEvents {
public:
    BackgroundEvents() = default;
    BackgroundEvents(const BackgroundEvents&) = delete;
    BackgroundEvents& operator=(const BackgroundEvents&) = delete;
    virtual ~BackgroundEvents() = default;

    // Script thread. A family registers its source in the constructor of its state, after it
    // asked the environment for the background events, and removes it in the destructor.
    virtual void AddEventSource(BackgroundEventSource& source) = 0;
    virtual void RemoveEventSource(BackgroundEventSource& source) = 0;

    // Any thread: queues an event that calls the named procedure with the data, text and
    // value as the current event. Once the program is asked to stop, the event is dropped.
    virtual void PostEvent(const TextString& procedure, std::unique_ptr<BackgroundEventData> data,
                           const TextString& text, int32_t value) = 0;
    // Any thread: lets the waiting script ask the sources again (a source that has ended).
    virtual void WakeWaiter() = 0;

    // Script thread: the event whose procedure runs (the latest one taken); null data when it
    // brought none or no event was taken yet.
    virtual BackgroundEventData* GetCurrentEventData() = 0;
    virtual const TextString& GetCurrentEventText() = 0;
    virtual int32_t GetCurrentEventValue() = 0;

    // Script thread: waits the seconds, or less when the program is asked to stop; once it has
    // been, every later wait returns at once (SLEEP).
    virtual void Sleeping(int32_t seconds) = 0;
};
