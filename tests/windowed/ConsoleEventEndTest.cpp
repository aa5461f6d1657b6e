#include "programs/windowed/ConsoleEventEnd.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <chrono>

namespace {

// A console event that comes while a dialog's loop runs: the runs are cancelled, and every loop
// ends only once the host has taken each run's end (a queued call, as a run's end reaches a
// view); the application's loop then gives 128 and the signal's number. Another signal meanwhile
// (the hang-up after a logout's SIGTERM) neither ends the process nor cancels anew.
TEST(ConsoleEventEndTest, EndsEveryLoopOnceTheCancelledRunsHaveEnded) {
    int cancels = 0;
    bool runEnded = false;
    bool endedBeforeTheLoopsEnded = false;
    ConsoleEventEnd end({[&] {
                             ++cancels;
                             raise(SIGHUP);
                             QMetaObject::invokeMethod(
                                 qApp, [&] { runEnded = true; }, Qt::QueuedConnection);
                         },
                         [&] { return runEnded; }});
    // Only a faulty end leaves the loops running this long.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(std::chrono::seconds(60));
    QEventLoop dialog;
    int dialogResult = 0;
    QTimer::singleShot(0, [&] {
        raise(SIGTERM);
        dialogResult = dialog.exec();
        endedBeforeTheLoopsEnded = runEnded;
    });

    EXPECT_EQ(QCoreApplication::exec(), 128 + SIGTERM);
    EXPECT_EQ(dialogResult, 128 + SIGTERM);
    EXPECT_TRUE(endedBeforeTheLoopsEnded);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(end.ExitCode(0), 128 + SIGTERM);
}

}  // namespace
