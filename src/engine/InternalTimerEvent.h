#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One event that TIMER AT scheduled: the procedure to call, when, how often, on which days,
// and the values its SET part recorded (TimerSetEntry items, shared with the activations that
// are still on their way to the script).
//
// Times are seconds since 1970-01-01 00:00:00 UTC; a next activation time of 0 means that the
// event will not be activated again.
class InternalTimerEvent : public ListItem {
public:
    // An event with no day switched on, or whose first activation the rules cancel, gets the
    // next activation time 0. Now is the moment of scheduling.
    InternalTimerEvent(const TextString& procedure, int64_t at, int64_t until,
                       const TextString& weekdays, int64_t period,
                       std::shared_ptr<const LinkedList> setVariables, bool skip, int64_t late,
                       int64_t now);
    ~InternalTimerEvent() override;

    // Whether an event drops a trigger that waited: when SKIP was written, and always for an
    // event that repeats more often than once a minute (or not at all).
    static bool SkipsLateTriggers(bool skipWritten, int64_t period) {
        return skipWritten || period < kShortestPeriodWithoutSkip;
    }

    // The local weekday of the time: 0 for Monday up to 6 for Sunday.
    static int32_t GetWeekdayOfTime(int64_t time);
    // 00:00:00 of the local day after the time's day.
    static int64_t ChangeTimeToMidnighNextDay(int64_t time);

    // Moves the next activation to the first time of the series after the reference that lies
    // on an active day and not after the UNTIL time, or to 0 when there is none.
    void SetNextActivationTimeAfter(int64_t reference);
    // True when the event is due at now; the next activation then moves past now, so missed
    // activations are not made up.
    bool EventShouldBeActivatedNow(int64_t now);

    const TextString& GetProcedure() const { return procedure; }
    const std::shared_ptr<const LinkedList>& GetSetVariables() const { return setVariables; }
    int64_t GetNextActivationTime() const { return nextActivationTime; }
    int64_t GetPeriod() const { return period; }
    bool IsSkip() const { return skip; }
    int64_t GetLate() const { return late; }

private:
    static constexpr int32_t kDaysOfWeek = 7;
    static constexpr int64_t kShortestPeriodWithoutSkip = 60;

    TextString procedure;
    int64_t nextActivationTime = 0;
    int64_t period;
    int64_t until;
    std::array<bool, kDaysOfWeek> activeDays{};
    int64_t late;
    bool skip;
    std::shared_ptr<const LinkedList> setVariables;
};
