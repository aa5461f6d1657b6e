#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <vector>

// Counts the paintings of a widget, and the paintings asked for while it paints (which Qt
// posts as a later update), and keeps the time between each painting and the one before.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& widget) {
        widget.installEventFilter(this);
        clock.start();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            gapsMs.push_back(clock.restart());
        }
        askedWhilePainting += event->type() == QEvent::UpdateLater ? 1 : 0;
        return false;
    }

    // The paintings that came sooner than the time after the painting before them. A loaded
    // machine only widens the gaps, so a bound on these holds however busy it is.
    int PaintsSoonerThan(qint64 milliseconds) const {
        if (gapsMs.empty()) {
            return 0;
        }
        return static_cast<int>(
            std::count_if(gapsMs.begin() + 1, gapsMs.end(),
                          [milliseconds](qint64 gap) { return gap < milliseconds; }));
    }

    int paints = 0;
    int askedWhilePainting = 0;
    // For each painting, the milliseconds since the one before (the first: since the counting
    // began).
    std::vector<qint64> gapsMs;

private:
    QElapsedTimer clock;
};
