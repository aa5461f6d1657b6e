#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FixedTimeZone.h"
#include "engine/InternalTimer.h"
#include "engine/InternalTimerEvent.h"
#include "engine/InternalTimerOwner.h"
#include "engine/PostProcessingMessage.h"

namespace {

// Monday, 1 January 2024, 00:00:00 UTC.
constexpr int64_t kMonday = 1704067200;
constexpr int64_t kDay = 86400;

class FakeClock : public InternalTimerClock {
public:
    int64_t Now() const override { return now; }
    int64_t now = kMonday;
};

// Collects what the timer hands on: the procedures of activations, "-" for a wake-up.
class FakeOwner : public InternalTimerOwner {
public:
    void PostEvent(std::unique_ptr<PostProcessingMessage> message) override {
        posted.push_back(message->IsWakeUp() ? "-" : message->procedure.GetText());
    }
    void SetTick(int64_t seconds) override { tick = seconds; }

    std::vector<std::string> posted;
    int64_t tick = -1;
};

class InternalTimerTest : public testing::Test {
protected:
    void Schedule(const char* procedure, int64_t at, int64_t period = 0, const char* weekdays = "",
                  int64_t until = 0, bool skip = false, int64_t late = 0) {
        timer.SetAtAction(procedure, at, until, weekdays, period, nullptr, skip, late);
    }
    int64_t Next() {
        int64_t next = 0;
        timer.GetNextTimerActivationTime(next);
        return next;
    }
    // Ticks at every time from the clock's time up to the last, one per step; returns the
    // times of the activations.
    std::vector<int64_t> TickUntil(int64_t last, int64_t step) {
        std::vector<int64_t> activations;
        for (; clock.now <= last; clock.now += step) {
            const size_t before = owner.posted.size();
            timer.SendMessagesForWaitingTimers(clock.now);
            for (size_t i = before; i < owner.posted.size(); ++i) {
                if (owner.posted[i] != "-") {
                    activations.push_back(clock.now);
                }
            }
        }
        return activations;
    }

    FixedTimeZone zone{"UTC"};
    FakeClock clock;
    FakeOwner owner;
    InternalTimer timer{clock};
};

TEST_F(InternalTimerTest, TheTickIsTheLargestCommonDivisorOfDistancesAndPeriods) {
    EXPECT_EQ(InternalTimer::FindLargestDivisor(60, 90), 30);
    EXPECT_EQ(InternalTimer::FindLargestDivisor(7, 9), 1);
    EXPECT_EQ(InternalTimer::FindLargestDivisor(0, 5), 5);
    EXPECT_EQ(InternalTimer::FindLargestDivisor(-4, 8), 1);
    EXPECT_EQ(timer.GetSmallestTimerIncrement(), 0);

    Schedule("A", kMonday + 30, 60);
    Schedule("B", kMonday + 30, 90);
    EXPECT_EQ(timer.GetSmallestTimerIncrement(), 30);
    timer.Clear();
    Schedule("A", kMonday + 7, 7);
    Schedule("B", kMonday + 9, 9);
    EXPECT_EQ(timer.GetSmallestTimerIncrement(), 1);
    timer.Clear();
    Schedule("PAST", kMonday - 5);
    EXPECT_EQ(timer.GetSmallestTimerIncrement(), 0);
}

// The first start ticks at once and sets the interval; a later start follows the events
// scheduled since; when nothing lies ahead the ticks end and what is due goes at once.
TEST_F(InternalTimerTest, StartingTicksAtOnceAndFollowsLaterEvents) {
    Schedule("PAST", kMonday - 5);
    Schedule("HOURLY", kMonday + 3600, 3600);
    timer.StartTimer(&owner);
    EXPECT_EQ(owner.posted, (std::vector<std::string>{"PAST"}));
    EXPECT_EQ(owner.tick, 3600);

    clock.now += 20;
    Schedule("SOON", kMonday + 30);
    timer.StartTimer(&owner);
    EXPECT_EQ(owner.tick, 10);

    timer.Clear();
    Schedule("LATE", kMonday - 1);
    owner.posted.clear();
    timer.StopTimer();
    timer.StartTimer(&owner);
    EXPECT_EQ(owner.tick, 0);
    EXPECT_EQ(owner.posted, (std::vector<std::string>{"LATE"}));
    EXPECT_FALSE(timer.AreTimerEventsWaiting());
}

TEST_F(InternalTimerTest, TheFirstActivationOfASeries) {
    Schedule("WITHIN_ONE_PERIOD", kMonday + 40, 60);
    Schedule("PAST", kMonday - 100, 60);
    Schedule("BEYOND_ONE_PERIOD", kMonday + 150, 60);
    Schedule("ONE_OFF_PAST", kMonday - 100);
    timer.StartTimer(&owner);
    EXPECT_EQ(owner.posted, (std::vector<std::string>{"ONE_OFF_PAST"}));
    // The earliest of kMonday + 40, kMonday + 20 (= -100 + 2 * 60) and kMonday + 90.
    EXPECT_EQ(Next(), kMonday + 20);
    EXPECT_EQ(TickUntil(kMonday + 160, 10),
              (std::vector<int64_t>{kMonday + 20, kMonday + 40, kMonday + 80, kMonday + 90,
                                    kMonday + 100, kMonday + 140, kMonday + 150, kMonday + 160}));
}

TEST_F(InternalTimerTest, WeekdaysAndUntilLimitTheSeries) {
    Schedule("NONE", kMonday + 10, kDay, "NNNNNNN");
    EXPECT_FALSE(timer.AreTimerEventsWaiting());

    timer.StartTimer(&owner);
    Schedule("WEEKEND", kMonday + 10, kDay, "NNNNNYY");
    clock.now = kMonday + 10;
    EXPECT_EQ(TickUntil(kMonday + 14 * kDay, kDay),
              (std::vector<int64_t>{kMonday + 5 * kDay + 10, kMonday + 6 * kDay + 10,
                                    kMonday + 12 * kDay + 10, kMonday + 13 * kDay + 10}));
    timer.Clear();
    clock.now = kMonday;
    Schedule("THURSDAY_ON", kMonday + 10, kDay, "NNN");
    EXPECT_EQ(Next(), kMonday + 3 * kDay + 10);
    timer.Clear();
    // Active on Sunday only: the seventh step of the search finds it.
    Schedule("SUNDAYS", kMonday + 10, kDay, "NNNNNNY");
    clock.now = kMonday + 10;
    EXPECT_EQ(TickUntil(kMonday + 21 * kDay, kDay),
              (std::vector<int64_t>{kMonday + 6 * kDay + 10, kMonday + 13 * kDay + 10,
                                    kMonday + 20 * kDay + 10}));
    timer.Clear();
    clock.now = kMonday;
    Schedule("UNTIL", kMonday + 10, 60, "", kMonday + 130);
    EXPECT_EQ(TickUntil(kMonday + 600, 10),
              (std::vector<int64_t>{kMonday + 10, kMonday + 70, kMonday + 130}));
    EXPECT_FALSE(timer.AreTimerEventsWaiting());
}

// However long the script was busy, an event is activated once and moves past that time, also
// when the time falls exactly on a later time of the series.
TEST_F(InternalTimerTest, MissedActivationsAreNotMadeUp) {
    for (const int64_t late : {605, 600}) {
        timer.Clear();
        owner.posted.clear();
        clock.now = kMonday;
        Schedule("EVERY_MINUTE", kMonday + 60, 60);
        timer.StartTimer(&owner);
        clock.now = kMonday + late;
        timer.SendMessagesForWaitingTimers(clock.now);
        timer.SendMessagesForWaitingTimers(clock.now);
        EXPECT_EQ(owner.posted, (std::vector<std::string>{"EVERY_MINUTE"})) << late;
        EXPECT_EQ(Next(), kMonday + 660) << late;
    }
}

// A period of one second moves on by one whole second: a series that starts one period ahead
// starts there, and each activation is made once however often its second is ticked.
TEST_F(InternalTimerTest, APeriodOfOneSecondMovesOnEachTime) {
    Schedule("EVERY_SECOND", kMonday + 1, 1, "", kMonday + 3);
    EXPECT_EQ(Next(), kMonday + 1);
    timer.StartTimer(&owner);
    std::vector<int64_t> activations;
    for (int64_t second = kMonday; second <= kMonday + 5; ++second) {
        for (int tick = 0; tick < 3; ++tick) {
            clock.now = second;
            const std::vector<int64_t> made = TickUntil(second, 1);
            activations.insert(activations.end(), made.begin(), made.end());
        }
    }
    EXPECT_EQ(activations, (std::vector<int64_t>{kMonday + 1, kMonday + 2, kMonday + 3}));
}

// A tick that falls due while the gate is closed is made when it opens, judged by the time at
// which it fell due; its trigger is used or dropped by the SKIP and LATE rules.
TEST_F(InternalTimerTest, TriggersThatWaitedAtTheGateFollowSkipAndLate) {
    const struct {
        const char* name;
        bool skipWritten;
        int64_t period;
        int64_t late;
        int64_t waited;
        bool used;
    } cases[] = {
        {"plain", false, 60, 0, 30, true},        {"skip", true, 60, 0, 5, false},
        {"within late", false, 60, 10, 10, true}, {"beyond late", false, 60, 10, 11, false},
        {"one second", true, 60, 0, 1, true},     {"every 59", false, 59, 0, 5, false},
        {"every 60", false, 60, 0, 5, true},      {"one-off", false, 0, 0, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.now = kMonday;
        timer.Clear();
        owner.posted.clear();
        Schedule("P", kMonday + 100, c.period, "", 0,
                 InternalTimerEvent::SkipsLateTriggers(c.skipWritten, c.period), c.late);
        timer.StartTimer(&owner);
        timer.StopTimer();
        clock.now = kMonday + 100;
        timer.TimerProc();
        EXPECT_TRUE(owner.posted.empty());
        clock.now += c.waited;
        timer.UnstopTimer();
        EXPECT_EQ(!owner.posted.empty() && owner.posted.front() == "P", c.used);
    }
}

// The event list empty after a tick: the waiting script learns that no timer is left.
TEST_F(InternalTimerTest, TheLastEventGoneWakesTheWaiter) {
    Schedule("ONCE", kMonday + 10);
    timer.StartTimer(&owner);
    EXPECT_EQ(TickUntil(kMonday + 10, 10), (std::vector<int64_t>{kMonday + 10}));
    EXPECT_TRUE(timer.AreTimerEventsWaiting());
    EXPECT_EQ(Next(), 0);
    timer.TimerProc();
    EXPECT_FALSE(timer.AreTimerEventsWaiting());
    EXPECT_EQ(owner.posted.back(), "-");
    EXPECT_EQ(owner.tick, 0);
}

TEST_F(InternalTimerTest, SignallingEndsEverySleepAndHandsEveryEventOn) {
    Schedule("A", kMonday + 100, 60);
    Schedule("B", kMonday + 200);
    timer.StartTimer(&owner);
    timer.SignalAllWaitingTimers();
    EXPECT_EQ(owner.posted, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(timer.AreTimerEventsWaiting());
    timer.Sleeping(3600);
    timer.Sleeping(3600);
}

}  // namespace
