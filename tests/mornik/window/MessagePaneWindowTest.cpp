#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "RecordingPrompts.h"
#include "programs/mornik/window/CMornikView.h"
#include "support/PaintCounter.h"

namespace mornik {
namespace {

// A statement script adds its lines without a return to the event loop: the pane is painted at
// once for a line that comes a tenth of a second after the last painting, so that a long script
// shows its progress, and at most ten times a second however fast the lines come.
TEST(MessagePaneWindow, ALongRunOfLinesIsPaintedAsItGoesAtMostTenTimesASecond) {
    RecordingPrompts prompts;
    CMornikView view(prompts);
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    PaintCounter counter(*view.viewport());
    MessagePane& pane = view.Document().Pane();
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

}  // namespace
}  // namespace mornik
