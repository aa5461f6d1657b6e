#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/InternalTimerClock.h"
#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

class InternalTimerEvent;
class InternalTimerOwner;

// The events that a script schedules with TIMER AT, and the ticks that hand each due event to
// the script waiting for background events, which then calls the event's procedure.
//
// The owner's thread ticks at the largest common divisor of the distances to the future
// activations and of the periods, so that an idle script with long periods wakes rarely; the
// tick is worked out again at every start, so it follows the events scheduled since. The gate
// holds ticks back while the script works: a tick that falls due while the gate is closed is
// kept, with the time at which it fell due, and made when the gate opens; a trigger that waited
// there longer than a second is used or dropped by the event's SKIP and LATE rules.
//
// Threads: the script thread schedules, clears, asks and sleeps; the owner's thread starts and
// ticks; any thread may signal all waiting timers. Both lists are guarded by one lock, and no
// operation waits while it holds it.
class InternalTimer {
public:
    // The longest tick; a longer common divisor is divided down to one that fits.
    static constexpr int64_t kMaxTickSeconds = 86400;

    explicit InternalTimer(const InternalTimerClock& clock);
    virtual ~InternalTimer();
    InternalTimer(const InternalTimer&) = delete;
    InternalTimer& operator=(const InternalTimer&) = delete;

    // Schedules one event; an event that has no activation is dropped.
    void SetAtAction(const TextString& procedure, int64_t at, int64_t until,
                     const TextString& weekdays, int64_t period,
                     std::shared_ptr<const LinkedList> setVariables, bool skip, int64_t late);
    // Deletes every scheduled event.
    void Clear();
    // The earliest pending activation; false and 0 when there is none.
    bool GetNextTimerActivationTime(int64_t& time);
    bool AreTimerEventsWaiting();

    // On the owner's thread: makes one tick at once, then ticks at the interval the events
    // need now. When no event lies in the future and none repeats, the ticks end and every
    // event is handed on (if not yet) and deleted.
    void StartTimer(InternalTimerOwner* owner);
    // The owner's thread begins: it runs no ticks yet.
    void ResetTick() { tickSeconds = 0; }
    // A tick fell due (owner's thread).
    void TimerProc();
    // One tick at the time now: triggers every due event, hands on those still to be used, and
    // tells the owner when no event is left.
    void SendMessagesForWaitingTimers(int64_t now);
    // The gate: StopTimer holds ticks back, UnstopTimer lets them through and makes the tick
    // that fell due meanwhile.
    void StopTimer();
    void UnstopTimer();
    // Ends all waiting: closes the gate, ends every SLEEP now and later, hands every event on
    // and deletes it.
    void SignalAllWaitingTimers();
    // Waits the seconds, or until SignalAllWaitingTimers.
    void Sleeping(int32_t seconds);

    // The tick in seconds; 0 when no event lies in the future and none repeats.
    int64_t GetSmallestTimerIncrement();
    // The largest common divisor; 1 when either is negative.
    static int64_t FindLargestDivisor(int64_t a, int64_t b);

private:
    void ActivateEvent(const InternalTimerEvent& event);
    int64_t ComputeIncrement() const;

    const InternalTimerClock& clock;
    // Guards both lists, the gate, the kept tick and the owner.
    std::mutex listLock;
    LinkedList events;
    LinkedList triggers;
    bool gateOpen = true;
    std::optional<int64_t> keptTick;
    InternalTimerOwner* owner = nullptr;
    // The running tick; read and written only on the owner's thread.
    int64_t tickSeconds = 0;

    std::mutex sleepLock;
    std::condition_variable sleepEnded;
    bool sleepSignalled = false;
};
