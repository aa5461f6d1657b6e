/*
 * Keeps a list of timed events and posts the due ones to an owner as messages. SetAtAction fills
 * the list, StartTimer makes a first pass and asks the owner for a tick that fits the events
 * ahead, and TimerProc makes one pass. StopTimer closes a gate that makes TimerProc remember a
 * tick instead of posting, and UnstopTimer opens it and makes up for that tick. The event list,
 * owner, tick length and gate are used under listLock; sleepLock guards only the flag that ends
 * Sleeping.
 */
#include "engine/InternalTimer.h"

#include <chrono>
#include <utility>

#include "engine/InternalTimerEvent.h"
#include "engine/InternalTimerEventTrigger.h"
#include "engine/InternalTimerOwner.h"
#include "engine/PostProcessingMessage.h"
#include "foundation/DebugTracer.h"

namespace {

constexpr const char* kTraceClass = "InternalTimer";

InternalTimerEvent* EventOf(ListItem* item) {
    return static_cast<InternalTimerEvent*>(item);
}

}  // namespace

InternalTimer::InternalTimer(const InternalTimerClock& clock) : clock(clock) {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "InternalTimer() - start");
}

InternalTimer::~InternalTimer() {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "~InternalTimer() - start, timer_id=%ld",
                static_cast<long>(tickSeconds));
}

void InternalTimer::SetAtAction(const TextString& procedure, int64_t at, int64_t until,
                                const TextString& weekdays, int64_t period,
                                std::shared_ptr<const LinkedList> setVariables, bool skip,
                                int64_t late) {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "SetAtAction(%ld,%ld,%s,%ld,%ld,%ld) - start",
                static_cast<long>(at), static_cast<long>(until), weekdays.GetText(),
                static_cast<long>(period), static_cast<long>(skip), static_cast<long>(late));
    auto event = std::make_unique<InternalTimerEvent>(
        procedure, at, until, weekdays, period, std::move(setVariables), skip, late, clock.Now());
    // A next activation time below 1 means that the event has nothing left to do, so it is
    // discarded before it enters the list.
    if (event->GetNextActivationTime() < 1) {
        FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "SetAtAction() - delete last event");
        return;
    }
    std::lock_guard lock(listLock);
    events.AddTail(std::move(event));
}

// Drops the events without posting them, unlike SignalAllWaitingTimers.
void InternalTimer::Clear() {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "Clear()");
    std::lock_guard lock(listLock);
    events.Clear();
}

bool InternalTimer::GetNextTimerActivationTime(int64_t& time) {
    std::lock_guard lock(listLock);
    // Zero stands for "none found yet", so the first positive time is taken as it is and later
    // ones only if earlier. Without one, time stays 0 and the result is false.
    time = 0;
    for (ListItem* item = events.GetFirst(); item != nullptr; item = item->GetNext()) {
        const int64_t next = EventOf(item)->GetNextActivationTime();
        if (next > 0 && (time == 0 || next < time)) {
            time = next;
        }
    }
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "GetNextTimerActivationTime(%ld) - return %ld",
                static_cast<long>(time), static_cast<long>(time != 0));
    return time != 0;
}

bool InternalTimer::AreTimerEventsWaiting() {
    std::lock_guard lock(listLock);
    return !events.IsEmpty();
}

void InternalTimer::StartTimer(InternalTimerOwner* taskOwner) {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "StartTimer(%p)", static_cast<void*>(taskOwner));
    {
        std::lock_guard lock(listLock);
        owner = taskOwner;
    }
    // TimerProc takes listLock itself, so it runs between the two locked sections. Its pass comes
    // first so that finished events no longer influence the tick.
    TimerProc();
    std::lock_guard lock(listLock);
    int64_t increment = ComputeIncrement();
    if (increment > kMaxTickSeconds) {
        // A common divisor, rather than the limit itself, keeps the ticks in step with the events:
        // if the limit were 60, an increment of 90 would become 30.
        increment = FindLargestDivisor(increment, kMaxTickSeconds);
    }
    if (increment >= 1) {
        if (increment != tickSeconds) {
            tickSeconds = increment;
            owner->SetTick(increment);
        }
        return;
    }
    if (tickSeconds != 0) {
        tickSeconds = 0;
        owner->SetTick(0);
    }
    // Nothing lies ahead: what is still due goes now, and the list is done.
    while (std::unique_ptr<ListItem> item = events.RemoveHead()) {
        // Finished events are removed without a message.
        if (EventOf(item.get())->GetNextActivationTime() > 0) {
            ActivateEvent(*EventOf(item.get()));
        }
    }
}

void InternalTimer::TimerProc() {
    FRELK_TRACE(DebugTracer::kTimers, "CALLBACK", "TimerProc()");
    const int64_t now = clock.Now();
    {
        std::lock_guard lock(listLock);
        if (!gateOpen) {
            // Only the first tick missed behind the closed gate is kept; later ones do not replace
            // it.
            if (!keptTick) {
                keptTick = now;
            }
            return;
        }
    }
    // Called with listLock released, because the pass takes it again.
    SendMessagesForWaitingTimers(now);
    std::lock_guard lock(listLock);
    // The pass may have removed the last event, and an empty list needs no further ticks.
    if (events.IsEmpty() && tickSeconds != 0 && owner != nullptr) {
        tickSeconds = 0;
        owner->SetTick(0);
    }
}

// Makes one pass in two steps under a single lock: finished events are removed and due ones
// collected as triggers, then the triggers are used up in the order of the list.
void InternalTimer::SendMessagesForWaitingTimers(int64_t now) {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "SendMessagesForWaitingTimers() - start");
    std::lock_guard lock(listLock);
    ListItem* next = nullptr;
    for (ListItem* item = events.GetFirst(); item != nullptr; item = next) {
        // Fetched beforehand, because removing the item destroys it at the end of its branch.
        next = item->GetNext();
        InternalTimerEvent* event = EventOf(item);
        if (event->GetNextActivationTime() <= 0) {
            FRELK_TRACE(DebugTracer::kTimers, kTraceClass,
                        "SendMessagesForWaitingTimers() - delete event");
            std::unique_ptr<ListItem> done = events.Remove(item);
        } else if (event->EventShouldBeActivatedNow(now)) {
            FRELK_TRACE(DebugTracer::kTimers, kTraceClass,
                        "SendMessagesForWaitingTimers() - add event");
            // The trigger points to the event without owning it. A due event is not removed in
            // this pass, so the pointer holds until the triggers are emptied below.
            triggers.AddTail(std::make_unique<InternalTimerEventTrigger>(event, now));
        }
    }
    // The clock is read again because now may be a tick kept during a stop and lie well in the
    // past; each trigger decides against the current time whether it still counts.
    const int64_t current = clock.Now();
    while (std::unique_ptr<ListItem> item = triggers.RemoveHead()) {
        const auto& trigger = static_cast<const InternalTimerEventTrigger&>(*item);
        FRELK_TRACE(DebugTracer::kTimers, kTraceClass,
                    "SendMessagesForWaitingTimers() - delete trigger");
        if (trigger.ShouldTriggerBeUsedNow(current)) {
            ActivateEvent(*trigger.event);
        }
    }
    if (events.IsEmpty() && owner != nullptr) {
        FRELK_TRACE(DebugTracer::kTimers, kTraceClass,
                    "SendMessagesForWaitingTimers() - SendMessageBack");
        // A message without a procedure goes to the owner when the list is empty.
        owner->PostEvent(std::make_unique<PostProcessingMessage>());
    }
}

void InternalTimer::StopTimer() {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "StopTimer()");
    std::lock_guard lock(listLock);
    gateOpen = false;
}

void InternalTimer::UnstopTimer() {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "UnstopTimer()");
    std::optional<int64_t> kept;
    {
        std::lock_guard lock(listLock);
        gateOpen = true;
        // Taken and cleared in one step under the lock, so a kept tick is replayed once.
        kept = std::exchange(keptTick, std::nullopt);
    }
    if (kept) {
        SendMessagesForWaitingTimers(*kept);
    }
}

// Closes the gate, wakes the sleepers and then posts every event still listed, whether or not it
// is due, leaving the list empty.
void InternalTimer::SignalAllWaitingTimers() {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "SignalAllWaitingTimers() - start");
    StopTimer();
    {
        std::lock_guard lock(sleepLock);
        // Set under sleepLock so that a thread between testing the flag and starting to wait
        // cannot miss the signal.
        sleepSignalled = true;
    }
    sleepEnded.notify_all();
    std::lock_guard lock(listLock);
    while (std::unique_ptr<ListItem> item = events.RemoveHead()) {
        FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "SignalAllWaitingTimers() - delete event");
        ActivateEvent(*EventOf(item.get()));
    }
    triggers.Clear();
}

void InternalTimer::Sleeping(int32_t seconds) {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "Sleeping(%ld) - start",
                static_cast<long>(seconds));
    std::unique_lock lock(sleepLock);
    // Ends after the given seconds or once the flag is set; a spurious wake-up goes on waiting. If
    // the flag is already set, it returns at once.
    sleepEnded.wait_for(lock, std::chrono::seconds(seconds), [this] { return sleepSignalled; });
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "Sleeping(%ld) - return",
                static_cast<long>(seconds));
}

int64_t InternalTimer::GetSmallestTimerIncrement() {
    std::lock_guard lock(listLock);
    return ComputeIncrement();
}

// The caller must hold listLock. The result is the greatest common divisor of the seconds to each
// future activation and of the periods, or 0 when there are none. Activations 120 and 300 seconds
// ahead give 60, and a period of 90 then brings it down to 30. The loop stops at 1, which cannot
// get smaller.
int64_t InternalTimer::ComputeIncrement() const {
    const int64_t now = clock.Now();
    int64_t result = 0;
    const auto fold = [&result](int64_t value) {
        if (result == 0) {
            result = value;
        } else if (value != result) {
            result = FindLargestDivisor(result, value);
        }
    };
    for (ListItem* item = events.GetFirst(); item != nullptr && result != 1;
         item = item->GetNext()) {
        const InternalTimerEvent* event = EventOf(item);
        if (event->GetNextActivationTime() > now) {
            fold(event->GetNextActivationTime() - now);
        }
        if (event->GetPeriod() > 0) {
            fold(event->GetPeriod());
        }
    }
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "GetSmallestTimerIncrement() - return %ld",
                static_cast<long>(result));
    return result;
}

// Euclid's method: the larger number is replaced by its remainder until that is 0. For 120 and 300
// the remainder is 60, which divides 120, so 60 is returned. A zero yields the other number, a
// negative one yields 1.
int64_t InternalTimer::FindLargestDivisor(int64_t a, int64_t b) {
    if (a < 0 || b < 0) {
        return 1;
    }
    if (a == 0) {
        return b;
    }
    if (b == 0) {
        return a;
    }
    while (a != 1 && b != 1) {
        if (a > b) {
            std::swap(a, b);
        }
        b %= a;
        if (b == 0) {
            return a;
        }
    }
    return 1;
}

void InternalTimer::ActivateEvent(const InternalTimerEvent& event) {
    FRELK_TRACE(DebugTracer::kTimers, "InternalTimerEvent", "ActivateEvent(%p)",
                static_cast<void*>(owner));
    // Without an owner the event is passed over silently, though callers that took it off the list
    // still discard it.
    if (owner == nullptr) {
        return;
    }
    owner->PostEvent(
        std::make_unique<PostProcessingMessage>(event.GetProcedure(), event.GetSetVariables()));
}
