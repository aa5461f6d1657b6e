#include "programs/windowed/ConsoleEventEnd.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <cstdlib>
#include <exception>
#include <utility>

#include "foundation/ExecutionCancel.h"

namespace {

constexpr int kSignalExitCodeBase = 128;

}  // namespace

ConsoleEventEnd::ConsoleEventEnd(Runs runs, platform::ProgramDisplay* display)
    : runs(std::move(runs)), display(display) {
    runsEndLimit.setSingleShot(true);
    QObject::connect(&runsEndLimit, &QTimer::timeout, &context,
                     [] { std::_Exit(kRunDidNotEndExitCode); });
    try {
        registration = platform::ConsoleControl::InstallFirst(
            [this](int signal) { return OnConsoleEvent(signal); });
    } catch (const std::exception&) {
        // The events keep their default action.
    }
    // A display lost in a cancel under way on this thread (a Cancel command, a console event's
    // end) cannot wait for it: it would wait for itself. The runs were asked to stop already.
    if (display != nullptr) {
        display->SetRunsCancel([this] {
            if (!ExecutionCancel::CancelUnderWayOnThisThread()) {
                this->runs.cancel();
            }
        });
    }
}

ConsoleEventEnd::~ConsoleEventEnd() {
    if (display != nullptr) {
        display->SetRunsCancel(nullptr);
    }
}

int ConsoleEventEnd::ExitCode(int normal) const {
    const int signal = endingSignal.load();
    return signal == 0 ? normal : kSignalExitCodeBase + signal;
}

bool ConsoleEventEnd::OnConsoleEvent(int signal) {
    int first = 0;
    if (endingSignal.compare_exchange_strong(first, signal)) {
        QMetaObject::invokeMethod(
            &context, [this] { End(); }, Qt::QueuedConnection);
    } else if (first == signal) {
        // The user insists (Ctrl-C again, a second kill), or the application's thread does not
        // take the event. Another event (a logout's hang-up after its SIGTERM) changes nothing.
        std::_Exit(kSignalExitCodeBase + signal);
    }
    return true;
}

// Runs in whatever loop the application's thread is in, a dialog's included; ending every loop
// ends that dialog without an answer.
void ConsoleEventEnd::End() {
    runs.cancel();
    runsEndLimit.start(kRunsEndLimit);
    // The runs tell the host of their ends through queued calls, so they are looked for each
    // time the thread has handled what came; from then on every loop ends as soon as it would
    // wait, also one that begins later (the application's own, when the event came in a box of
    // the program's start).
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &context, [this] { QuitOnceRunsEnded(); });
    QuitOnceRunsEnded();
}

void ConsoleEventEnd::QuitOnceRunsEnded() {
    if (runs.ended()) {
        QCoreApplication::exit(ExitCode(0));
    }
}
