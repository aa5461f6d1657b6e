#include "programs/windowed/ConsoleEventEnd.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <chrono>

namespace {

// A console event that comes while a box of the program's start waits, in a loop of its own
// before the application's loop has begun: the runs are cancelled, and the box's loop ends only
// once the host has taken each run's end (a queued call, as a run's end reaches a view); the
// application's loop, begun after, ends at once; both give 128 and the signal's number. Another
// signal meanwhile (the hang-up after a logout's SIGTERM) neither ends the process nor cancels
// anew.
TEST(ConsoleEventEndTest, EndsEveryLoopOnceTheCancelledRunsHaveEnded) {
    int cancels = 0;
    bool runEnded = false;
    ConsoleEventEnd end({[&] {
                             ++cancels;
                             raise(SIGHUP);
                             QMetaObject::invokeMethod(
                                 qApp, [&] { runEnded = true; }, Qt::QueuedConnection);
                         },
                         [&] { return runEnded; }});
    // Only a faulty end leaves a loop running this long.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(std::chrono::seconds(60));
    QTimer::singleShot(0, [] { raise(SIGTERM); });

    QEventLoop box;
    EXPECT_EQ(box.exec(), 128 + SIGTERM);
    EXPECT_TRUE(runEnded);
    EXPECT_EQ(QCoreApplication::exec(), 128 + SIGTERM);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(end.ExitCode(0), 128 + SIGTERM);
}

// A run that has not ended long after its cancel does not stop: the process ends with 4, as the
// console runner ends for a run that a console event does not stop, rather than stay up.
TEST(ConsoleEventEndDeathTest, ARunThatDoesNotEndEndsTheProcessWithFour) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const ConsoleEventEnd end({[] {}, [] { return false; }});
            QTimer::singleShot(0, [] { raise(SIGTERM); });
            // Only a faulty end lets the loop go on this long; the loop's end is no death.
            QTimer::singleShot(std::chrono::seconds(60), [] { QCoreApplication::exit(-1); });
            QCoreApplication::exec();
        },
        ::testing::ExitedWithCode(ConsoleEventEnd::kRunDidNotEndExitCode), "");
}

}  // namespace
