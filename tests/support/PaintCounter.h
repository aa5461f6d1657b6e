#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paintings of a widget, and the paintings asked for while it paints (which Qt
// posts as a later update).
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        askedWhilePainting += event->type() == QEvent::UpdateLater ? 1 : 0;
        return false;
    }

    int paints = 0;
    int askedWhilePainting = 0;
};
