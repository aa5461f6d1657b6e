/*
 * Keeps one stored time, the next activation, and moves it forward by whole periods. The
 * constructor sets it; EventShouldBeActivatedNow tests it and, when it is due, has
 * SetNextActivationTimeAfter look for the next time that the UNTIL limit and the weekdays allow.
 * Once the time is 0 the event stays ended, since no method here leads out of 0.
 */
#include "engine/InternalTimerEvent.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "foundation/DebugTracer.h"

namespace {

constexpr const char* kEventTrace = "InternalTimerEvent";
constexpr int32_t kSunday = 6;

}  // namespace

InternalTimerEvent::InternalTimerEvent(const TextString& procedure, int64_t at, int64_t until,
                                       const TextString& weekdays, int64_t period,
                                       std::shared_ptr<const LinkedList> setVariables, bool skip,
                                       int64_t late, int64_t now)
    : procedure(procedure),
      period(period),
      until(until),
      late(late),
      skip(skip),
      setVariables(std::move(setVariables)) {
    FRELK_TRACE(DebugTracer::kTimers, kEventTrace,
                "InternalTimerEvent(%ld,%ld,%s,%ld,%ld,%ld) - start", static_cast<long>(at),
                static_cast<long>(until), weekdays.GetText(), static_cast<long>(period),
                static_cast<long>(skip), static_cast<long>(late));
    bool anyDay = false;
    // Days beyond the end of the text count as active: an empty text switches on all seven, "NN"
    // switches off only Monday and Tuesday.
    for (int32_t day = 0; day < kDaysOfWeek; ++day) {
        const char flag = day < weekdays.GetLength() ? weekdays.GetAt(day) : 'Y';
        activeDays[day] = flag != 'N' && flag != 'n';
        anyDay = anyDay || activeDays[day];
    }
    if (!anyDay) {
        return;
    }
    nextActivationTime = at;
    if (nextActivationTime > 0 && period > 0) {
        nextActivationTime -= period;
        SetNextActivationTimeAfter(now);
    }
}

InternalTimerEvent::~InternalTimerEvent() {
    FRELK_TRACE(DebugTracer::kTimers, kEventTrace,
                "~InternalTimerEvent() - start, set_variables=%p",
                static_cast<const void*>(setVariables.get()));
}

int32_t InternalTimerEvent::GetWeekdayOfTime(int64_t time) {
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&value, &local);
    return local.tm_wday == 0 ? kSunday : local.tm_wday - 1;
}

int64_t InternalTimerEvent::ChangeTimeToMidnighNextDay(int64_t time) {
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&value, &local);
    local.tm_mday += 1;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Makes mktime work out whether summer time holds at that midnight, which may differ from the
    // given time.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

void InternalTimerEvent::SetNextActivationTimeAfter(int64_t reference) {
    FRELK_TRACE(DebugTracer::kTimers, kEventTrace,
                "SetNextActivationTimeAfter(%ld), next_activation_time=%ld",
                static_cast<long>(reference), static_cast<long>(nextActivationTime));
    if (nextActivationTime > reference) {
        return;
    }
    if (period <= 0) {
        nextActivationTime = 0;
        return;
    }
    // From 100 with period 60 and reference 250, 149 / 60 + 1 = 3 periods lead to 280. The minimum
    // of one period keeps the series moving when it already stands at or past the reference, as it
    // can after an inactive day.
    for (int32_t step = 0; step < kDaysOfWeek && nextActivationTime > 0; ++step) {
        // The smallest number of whole periods, at least one, that reaches the reference.
        const int64_t periods =
            std::max<int64_t>(1, (reference - nextActivationTime - 1) / period + 1);
        nextActivationTime += periods * period;
        if (until > 0 && nextActivationTime > until) {
            nextActivationTime = 0;
            return;
        }
        if (activeDays[GetWeekdayOfTime(nextActivationTime)]) {
            return;
        }
        // Going on from the next local midnight lets a short period cross the rest of an inactive
        // day in one step.
        reference = ChangeTimeToMidnighNextDay(reference);
    }
    nextActivationTime = 0;
}

// With the next time 100, period 60 and now 220, the reference 221 leads to 280, while 220 would
// lead to 220 and be due again at once. Without a period the next time becomes 0, so such an event
// is due once.
bool InternalTimerEvent::EventShouldBeActivatedNow(int64_t now) {
    if (nextActivationTime < 1 || nextActivationTime > now) {
        return false;
    }
    // The next time lies past now, also when now falls exactly on a later time of the series.
    SetNextActivationTimeAfter(now + 1);
    return true;
}
