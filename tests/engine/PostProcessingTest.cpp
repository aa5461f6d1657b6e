#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "InterpreterCoreScript.h"
#include "foundation/MultiTaskingBase.h"
#include "language/BackgroundEvents.h"
#include "support/BlockedThread.h"

namespace {

using namespace std::chrono_literals;

// The timer tests schedule their events in the past, so that the first tick, made at once when
// the script waits, calls them: no test waits for the clock.

TEST(PostProcessing, RunWithoutSourcesCompletesAtOnce) {
    InterpreterCoreScript script;
    EXPECT_EQ(script.Evaluate("RUN; R = 1; RUN;", "R"), "1");
}

// Each call assigns the values recorded when TIMER AT ran; RUN completes once no timer is
// left, and an EXITPROC after it ends the main program rather than going back into RUN.
TEST(PostProcessing, TimerProceduresGetTheirSetValuesAndRunCompletes) {
    InterpreterCoreScript script;
    EXPECT_EQ(script.Evaluate("ADD \"x\" TO L; ADD \"y\" TO L;"
                              "TIMER AT NOW - 10 CALL P SET A = 1, B = LIST(L), C = 1, C = 2;"
                              "ADD \"z\" TO L; A = 9;"
                              "RUN; R = R & \"|after\"; EXITPROC; R = \"not reached\";"
                              "PROC P: S = \"\"; FOR X = LIST B; S = S & X; NEXT;"
                              "  R = A & \"/\" & S & \"/\" & C; RETURN;",
                              "R"),
              "1/xy/2|after");
}

TEST(PostProcessing, TheFinalWaitServesTimersSetInTheMainProgram) {
    InterpreterCoreScript script;
    EXPECT_EQ(script.Evaluate("TIMER AT NOW - 1 CALL P; R = \"main\";"
                              "PROC P: R = R & \"|p\"; RETURN;",
                              "R"),
              "main|p");
}

TEST(PostProcessing, EventProcedureErrorsAndStop) {
    InterpreterCoreScript script;
    EXPECT_EQ(script.Run("TIMER AT NOW - 1 CALL NOWHERE; RUN; R = 1;"), 1);
    EXPECT_STREQ(script.message.GetText(),
                 "Undefined procedure name in background processing: NOWHERE");
    EXPECT_EQ(script.Run("TIMER AT NOW - 1 CALL P; RUN; R = 2; PROC P: R = 1; STOP; RETURN;"), 0);
    EXPECT_EQ(script.Variable("R").GetText(), "1");
}

TEST(PostProcessing, NextTimerAndClear) {
    InterpreterCoreScript script;
    EXPECT_EQ(script.Evaluate("R = \"[\" & NEXTTIMER & \"]\";", "R"), "[]");
    EXPECT_EQ(script.Evaluate("T = NOW + 500; TIMER AT T + 100 CALL P; TIMER AT T CALL P;"
                              "TIMER AT T EVERY 60 WEEKDAYS \"NNNNNNN\" CALL P;"
                              "R = NEXTTIMER - T; TIMER CLEAR; R = R & \"[\" & NEXTTIMER & \"]\";"
                              "PROC P: X = 1; RETURN;",
                              "R"),
              "0[]");
    // A time after 2038 stays as it is, never moved to the 32-bit end.
    EXPECT_EQ(script.Evaluate("TIMER AT 4102444800 CALL P; R = NEXTTIMER; TIMER CLEAR;"
                              "PROC P: X = 1; RETURN;",
                              "R"),
              "4102444800");
}

// The process's tasks may go at a stop, the timer's message loop among them, while the loop's
// tick is set: the next wait starts a loop anew, which ticks again, so the periodic timer goes
// on. A run without its second call is stopped after a minute.
TEST(PostProcessing, ALoopTaskReplacedWhileItsTickIsSetTicksAgain) {
    InterpreterCoreScript script;
    std::promise<void> secondCall;
    std::thread guard;
    script.StandIn(ActionClassId::ConmodeAction, [&](Action& action, ActionEnvironment&) {
        action.PopBool();
        MultiTaskingBase::Empty();
        guard = std::thread([&script, called = secondCall.get_future()] {
            if (called.wait_for(60s) != std::future_status::ready) {
                script.RunLanguage().StopProgram(1, "no second call");
            }
        });
    });
    script.Before(ActionClassId::TimerClearAction,
                  [&](ActionEnvironment&) { secondCall.set_value(); });
    const std::string calls = script.Evaluate(
        "N = 0; TIMER AT NOW - 1 EVERY 1 CALL P; RUN;"
        "PROC P: N = N + 1; IF N = 1 THEN CONSOLEMODE TRUE;"
        "  IF N = 2 THEN TIMER CLEAR; RETURN;",
        "N");
    guard.join();
    EXPECT_EQ(calls, "2");
}

// A source of one event, posted from another thread while the script is busy, that is waited
// for until it has been served.
class OneEventSource : public BackgroundEventSource {
public:
    class Data : public BackgroundEventData {
    public:
        explicit Data(std::atomic<bool>& ended) : ended(ended) {}
        void EndEvent() override { ended = true; }

    private:
        std::atomic<bool>& ended;
    };

    bool IsWaitedFor() override { return !served; }
    void StopEvents() override { stopped = true; }

    void Post(BackgroundEvents& events) {
        std::thread poster([&events, this] {
            events.PostEvent("P", std::make_unique<Data>(ended), "client", 5500);
        });
        poster.join();
    }

    std::atomic<bool> served{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> stopped{false};
};

// The event arrives before the script waits and is still served at RUN; its procedure sees
// it as the current event, which ends when the script waits again.
TEST(PostProcessing, EventsOfAFamilySourceStayQueuedUntilTheScriptWaits) {
    OneEventSource source;
    InterpreterCoreScript script;
    std::string seen;
    script.StandIn(ActionClassId::ConmodeAction, [&source](Action& action, ActionEnvironment& env) {
        action.PopBool();
        env.GetBackgroundEvents().AddEventSource(source);
        source.Post(env.GetBackgroundEvents());
    });
    script.StandIn(ActionClassId::TimerClearAction, [&](Action&, ActionEnvironment& env) {
        BackgroundEvents& events = env.GetBackgroundEvents();
        seen = std::string(events.GetCurrentEventText().GetText()) + " " +
               std::to_string(events.GetCurrentEventValue()) +
               (events.GetCurrentEventData() != nullptr ? " data" : "");
        source.served = true;
    });
    EXPECT_EQ(script.Evaluate("CONSOLEMODE TRUE; R = \"busy\"; RUN; R = R & \"|after\";"
                              "PROC P: TIMER CLEAR; R = R & \"|p\"; RETURN;",
                              "R"),
              "busy|p|after");
    EXPECT_EQ(seen, "client 5500 data");
    EXPECT_TRUE(source.ended);
    EXPECT_TRUE(source.stopped);
}

// An event whose data says, as the script takes it, that nobody waits for it any more is dropped
// without its procedure; the data goes with it, and the next event is served.
TEST(PostProcessing, EventsNobodyWaitsForAnyMoreAreDropped) {
    class Data : public BackgroundEventData {
    public:
        Data(bool wanted, std::atomic<int>& deleted) : wanted(wanted), deleted(deleted) {}
        ~Data() override { ++deleted; }
        bool IsStillWanted() override { return wanted; }

    private:
        const bool wanted;
        std::atomic<int>& deleted;
    };
    OneEventSource source;
    std::atomic<int> deleted{0};
    InterpreterCoreScript script;
    script.StandIn(ActionClassId::ConmodeAction, [&](Action& action, ActionEnvironment& env) {
        action.PopBool();
        BackgroundEvents& events = env.GetBackgroundEvents();
        events.AddEventSource(source);
        events.PostEvent("P", std::make_unique<Data>(false, deleted), "gone", 1);
        events.PostEvent("P", std::make_unique<Data>(true, deleted), "here", 2);
    });
    std::string seen;
    script.StandIn(ActionClassId::TimerClearAction, [&](Action&, ActionEnvironment& env) {
        seen += env.GetBackgroundEvents().GetCurrentEventText().GetText();
        source.served = true;
    });
    EXPECT_EQ(script.Evaluate("CONSOLEMODE TRUE; RUN; R = \"after\";"
                              "PROC P: TIMER CLEAR; RETURN;",
                              "R"),
              "after");
    EXPECT_EQ(seen, "here");
    EXPECT_EQ(deleted, 2);
}

// A stop from another thread releases a script that waits for a periodic timer.
TEST(PostProcessing, AStopReleasesTheWait) {
    InterpreterCoreScript script;
    std::thread stopper;
    std::chrono::steady_clock::time_point stoppedAt;
    script.StandIn(ActionClassId::ConmodeAction, [&script, &stopper, &stoppedAt](
                                                     Action& action, ActionEnvironment&) {
        action.PopBool();
        // The stop comes once the script thread waits at RUN.
        stopper = std::thread([&script, &stoppedAt, scriptThread = CurrentThreadId()] {
            EXPECT_TRUE(WaitUntilThreadBlocks(scriptThread, 60s));
            stoppedAt = std::chrono::steady_clock::now();
            script.RunLanguage().StopProgram(1, "Cancelled by user");
        });
    });
    EXPECT_EQ(script.Run("TIMER AT NOW + 3600 EVERY 3600 CALL P; CONSOLEMODE TRUE; RUN;"
                         "PROC P: X = 1; RETURN;"),
              1);
    const auto returnedAt = std::chrono::steady_clock::now();
    stopper.join();
    EXPECT_STREQ(script.message.GetText(), "Cancelled by user");
    // Far below the timer's hour, with room for a machine that stalls.
    EXPECT_LT(returnedAt - stoppedAt, 60s);
}

}  // namespace
