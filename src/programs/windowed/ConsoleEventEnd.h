#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>

#include "platform/gui/display/ProgramDisplay.h"
#include "platform/process/ConsoleControl.h"

// Ends a windowed host on a console event (SIGTERM, as a logout or `kill` sends it, SIGINT or
// SIGHUP) as users of desktop programs expect: on the application's thread the host's runs end
// as on a cancel, asking nothing, and once each has ended every event loop of the application
// ends, so that the program's main returns. Its handler is asked before those that runs install
// (the engine's own interrupt handler), so that the event is the program's and never only one
// run's; the program shares its console control chain with the engine library for that
// (--export-dynamic-symbol=FrelkConsoleControlChain). The same signal again while the first is
// handled ends the process at once; another one (the hang-up that follows a logout's SIGTERM)
// changes nothing. A lost display ends the program as a signal does: every run is cancelled on
// the application's thread, and once their lines are written the program ends (ProgramDisplay).
class ConsoleEventEnd final {
public:
    struct Runs {
        // Asks every run to end as a cancel does, without asking the user.
        std::function<void()> cancel;
        // Whether every run has ended and the host has taken its end.
        std::function<bool()> ended;
    };

    // How long the runs may take to end once their cancels have returned: a run that has not
    // ended by then does not stop, and the process ends with kRunDidNotEndExitCode.
    static constexpr std::chrono::seconds kRunsEndLimit{10};
    static constexpr int kRunDidNotEndExitCode = 4;

    // Made on the application's thread once the application object exists. Where the events
    // cannot be taken (no thread or pipe for them) they keep their default action, which ends
    // the program at once.
    // `display` is the program's, whose loss ends it; null where the application object is
    // another's.
    explicit ConsoleEventEnd(Runs runs, platform::ProgramDisplay* display = nullptr);
    ~ConsoleEventEnd();
    ConsoleEventEnd(const ConsoleEventEnd&) = delete;
    ConsoleEventEnd& operator=(const ConsoleEventEnd&) = delete;

    // The program's exit code: 128 and the signal's number once a console event has ended it (as
    // a shell reports a program that the signal ended), else `normal`.
    int ExitCode(int normal) const;

private:
    // On the signal thread.
    bool OnConsoleEvent(int signal);
    // On the application's thread.
    void End();
    void QuitOnceRunsEnded();

    Runs runs;
    platform::ProgramDisplay* display;
    std::atomic<int> endingSignal{0};
    // What the application's thread does for the end; its calls go with it.
    QObject context;
    QTimer runsEndLimit;
    // Removed first, so that no event reaches the object as it goes.
    platform::ConsoleControl::Registration registration;
};
