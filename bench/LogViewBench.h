#pragma once

#include <stdio.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <string>

// What the log-view benchmarks share: each drives one program's log window offscreen (run with
// QT_QPA_PLATFORM=offscreen) and prints one line, "LINES SECONDS": the lines that reached the
// window and the seconds they took, from the start of the run to its end shown.

// Handles the window's events until the condition holds, at most five minutes; false when it
// did not hold by then.
inline bool HandleEventsUntil(const std::function<bool()>& condition) {
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(300000);
    // Wakes the loop now and then, for conditions that change on another thread.
    QTimer tick;
    tick.start(10);
    while (!condition() && limit.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return condition();
}

inline int ReportLines(long lines, const QElapsedTimer& clock) {
    printf("%ld %.4f\n", lines, clock.nsecsElapsed() / 1e9);
    return 0;
}

inline int ReportFailure(const std::string& text) {
    fprintf(stderr, "%s\n", text.c_str());
    return 1;
}
