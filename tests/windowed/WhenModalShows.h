#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <utility>

// Works the next modal dialog once it shows, from inside its event loop. The work must close
// it; a dialog that never shows leaves the work undone, which the test's checks then find.
class WhenModalShows {
public:
    explicit WhenModalShows(std::function<void(QDialog&)> work) : work(std::move(work)) {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                poll.stop();
                this->work(*dialog);
                done = true;
            }
        });
        poll.start(5);
    }
    ~WhenModalShows() { EXPECT_TRUE(done) << "no dialog was shown"; }

private:
    std::function<void(QDialog&)> work;
    QTimer poll;
    bool done = false;
};
