#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>

#include "RecordingPrompts.h"
#include "programs/mornik/window/CMornikView.h"
#include "support/PaintCounter.h"

namespace mornik {
namespace {

// A shown view whose paintings are counted from when it was first shown.
class MessagePaneWindow : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(600, 800);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        counter = std::make_unique<PaintCounter>(*view.viewport());
    }

    RecordingPrompts prompts;
    CMornikView view{prompts};
    MessagePane& pane = view.Document().Pane();
    std::unique_ptr<PaintCounter> counter;
};

// A statement script adds its lines without a return to the event loop: the pane is painted at
// once for a line that comes a tenth of a second after the last painting, so that a long script
// shows its progress, and at most ten times a second however fast the lines come.
TEST_F(MessagePaneWindow, ALongRunOfLinesIsPaintedAsItGoesAtMostTenTimesASecond) {
    PaintCounter& counter = *this->counter;
    QElapsedTimer clock;
    clock.start();
    int line = 0;
    while (counter.paints == 0 && clock.elapsed() < 20000) {
        pane.AddLine("line " + std::to_string(++line), 2);
    }
    ASSERT_EQ(counter.paints, 1) << "painted while the lines come";

    clock.start();
    for (int more = 0; more < 5000; ++more) {
        pane.AddLine("line " + std::to_string(++line), 2);
    }
    EXPECT_LE(counter.paints, 2 + clock.elapsed() / CMornikView::kRepaintIntervalMs);
    QCoreApplication::processEvents();
    const QScrollBar& scroll = *view.verticalScrollBar();
    EXPECT_GT(scroll.maximum(), 0);
    EXPECT_EQ(scroll.value(), scroll.maximum());
    EXPECT_TRUE(pane.Lines().back().text.ends_with("  line " + std::to_string(line)));
}

// A line that comes within a tenth of a second of the last painting, with nothing after it, is
// painted soon after: the pane does not wait for a next line.
TEST_F(MessagePaneWindow, ALineRightAfterAPaintingIsPaintedSoonAfter) {
    PaintCounter& counter = *this->counter;
    // On a machine so slow that the line comes later, it is painted at once; another try.
    int paintedBefore = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        view.viewport()->repaint();
        paintedBefore = counter.paints;
        pane.AddLine("quick line " + std::to_string(attempt), 2);
        if (counter.paints == paintedBefore) {
            break;
        }
    }
    ASSERT_EQ(counter.paints, paintedBefore) << "every line came a tenth of a second late";
    ASSERT_EQ(view.verticalScrollBar()->maximum(), 0) << "a scroll would paint of its own";
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > paintedBefore; }, 10000));
}

}  // namespace
}  // namespace mornik
