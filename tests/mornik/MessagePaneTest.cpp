/*
 * Drives a message pane through a fake view and a recording canvas, so that sizes, scrolling and
 * drawing can be checked as plain numbers without a window. Each added line goes from the pane to
 * the view as new scroll sizes, a new scroll position and a repaint, and the fake keeps what it
 * was given. For keys the view is also an input: the pane reads the current position from it and
 * answers with a new one. The expected numbers all rest on the font of 7 by 10 pixels and the
 * client height of 100.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "programs/mornik/MessagePane.h"

namespace mornik {
namespace {

// A view with a font of 7 × 10 pixels whose texts are 7 pixels a character wide.
class FakeView : public MessagePaneView {
public:
    PaneSize FontSize() const override { return {7, 10}; }
    PaneSize MeasureText(const std::string& text) const override {
        return {static_cast<int32_t>(text.size()) * 7, 10};
    }
    int32_t ClientHeight() const override { return 100; }
    PanePoint ScrollPosition() const override { return position; }
    void SetScrollSizes(PaneSize total, PaneSize line) override {
        totalSize = total;
        lineSize = line;
    }
    void ScrollTo(PanePoint to) override {
        // Stored as given, without a clamp, so a target beyond the text would show up in the
        // expectations.
        position = to;
        ++scrolls;
    }
    void Repaint() override { ++repaints; }

    // Serves both ways: ScrollTo writes it and ScrollPosition reads it back, so a test can set the
    // start of a key press here.
    PanePoint position;
    PaneSize totalSize;
    PaneSize lineSize;
    int scrolls = 0;
    int repaints = 0;
};

class RecordingCanvas : public MessagePaneCanvas {
public:
    void DrawText(PanePoint at, const std::string& text, PaneColour colour) override {
        drawn.push_back({at, text, colour});
    }
    struct Drawn {
        PanePoint at;
        std::string text;
        PaneColour colour;
    };
    std::vector<Drawn> drawn;
};

class MessagePaneTest : public ::testing::Test {
protected:
    // Asks for more lines than the pane keeps, so the tests run at its upper limit of 1000. The
    // pane goes on calling the view after Attach, which is why the view is declared before it and
    // destroyed after it.
    MessagePaneTest() {
        pane.Configure(2000);
        pane.Attach(view);
    }

    FakeView view;
    MessagePane pane;
};

TEST_F(MessagePaneTest, StampsLinesAndIgnoresBlankTexts) {
    pane.AddLine("   ", 1);
    pane.AddLine("", 1);
    EXPECT_TRUE(pane.Lines().empty());
    EXPECT_EQ(view.scrolls, 0);
    pane.AddLine("SELECT 1", 1);
    ASSERT_EQ(pane.Lines().size(), 1u);
    // The stamp takes 19 characters and two blanks follow, so the text of 8 characters makes a
    // line of 29, 203 pixels wide.
    EXPECT_TRUE(std::regex_match(pane.Lines()[0].text,
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  SELECT 1)")))
        << pane.Lines()[0].text;
    EXPECT_EQ(view.totalSize.width, static_cast<int32_t>(pane.Lines()[0].text.size()) * 7);
    EXPECT_EQ(view.lineSize.height, 10);
    // The one repaint belongs to the added line; neither the set-up nor the blank texts caused
    // another.
    EXPECT_EQ(view.repaints, 1);
}

TEST_F(MessagePaneTest, KeepsTheNewestThousandLines) {
    for (int line = 1; line <= 1001; ++line) {
        pane.AddLine("line " + std::to_string(line), 2);
    }
    ASSERT_EQ(pane.Lines().size(), 1000u);
    EXPECT_TRUE(pane.Lines().front().text.ends_with("  line 2"));
    EXPECT_TRUE(pane.Lines().back().text.ends_with("  line 1001"));
    EXPECT_EQ(pane.TotalSize().height, 10000);
    EXPECT_EQ(view.position.y, 10000 - 100);

    // A maximum below the least count is raised to it, and the lines already held are cut down at
    // once, not at the next AddLine.
    pane.Configure(3);
    EXPECT_EQ(pane.Lines().size(), MessagePane::kLeastLineCount);
}

// The sizes follow the lines kept: a lower maximum and the drop of the widest line narrow the
// pane, a wider line widens it.
TEST_F(MessagePaneTest, TheSizesFollowTheLinesKept) {
    const auto widthOf = [](const MessageLine& line) {
        return static_cast<int32_t>(line.text.size()) * 7;
    };
    // With its stamp 81 characters, 567 pixels. Ten short lines follow, so this is the oldest of
    // 11 and the one that goes when the maximum falls to 10.
    pane.AddLine(std::string(60, 'w'), 1);
    for (int line = 0; line < 10; ++line) {
        pane.AddLine("x", 2);
    }
    EXPECT_EQ(pane.TotalSize().height, 110);
    pane.Configure(10);
    EXPECT_EQ(pane.TotalSize().height, 100);
    EXPECT_EQ(pane.TotalSize().width, widthOf(pane.Lines()[0]));

    // With the eight short lines below, the last ten lines are these two and the eight, so the
    // 40-character text stands at index 0 and is the next to be dropped.
    pane.AddLine(std::string(40, 'w'), 1);
    pane.AddLine(std::string(30, 'w'), 1);
    for (int line = 0; line < 8; ++line) {
        pane.AddLine("x", 2);
    }
    ASSERT_EQ(pane.Lines().size(), 10u);
    EXPECT_EQ(pane.TotalSize().width, widthOf(pane.Lines()[0]));
    pane.AddLine("y", 2);
    EXPECT_EQ(pane.TotalSize().width, widthOf(pane.Lines()[0])) << "the next widest is widest";
    EXPECT_EQ(view.totalSize.width, pane.TotalSize().width);
    // Pushes out the 30-character text and is itself the widest, now at the end of the list.
    pane.AddLine(std::string(50, 'w'), 3);
    EXPECT_EQ(pane.TotalSize().width, widthOf(pane.Lines().back()));
    // Drops a short line from the front, so the widest moves from index 9 to 8 and the width must
    // stay.
    pane.AddLine("z", 2);
    EXPECT_EQ(pane.TotalSize().width, widthOf(pane.Lines()[8]));
    EXPECT_EQ(pane.TotalSize().height, 100);
    EXPECT_EQ(view.totalSize.height, 100);
}

TEST_F(MessagePaneTest, EveryLineScrollsToTheEnd) {
    for (int line = 0; line < 5; ++line) {
        pane.AddLine("short", 1);
    }
    EXPECT_EQ(view.position.y, 0) << "all lines fit";
    for (int line = 0; line < 20; ++line) {
        pane.AddLine("x", 3);
    }
    // 25 lines are 250 pixels high, less the 100 that the client shows.
    EXPECT_EQ(view.position.y, 150);
    pane.OnKey(MessagePane::Key::Home);
    EXPECT_EQ(view.position.y, 0);
    pane.AddLine("y", 2);
    // The new line scrolls to the end even though Home had moved the view away: 26 lines, 260 -
    // 100.
    EXPECT_EQ(view.position.y, 160);
}

TEST_F(MessagePaneTest, KeysScrollWithinTheText) {
    for (int line = 0; line < 30; ++line) {
        pane.AddLine("0123456789", 1);
    }
    // The 30 lines are 300 pixels high. Down and PageDown may go on until only the last line
    // shows, at 290, while End stops at 200, where the last page fills the client. Home and End
    // also take x back to 0.
    const struct {
        MessagePane::Key key;
        PanePoint from;
        PanePoint to;
    } cases[] = {
        {MessagePane::Key::PageDown, {0, 250}, {0, 290}},
        {MessagePane::Key::PageDown, {0, 0}, {0, 100}},
        {MessagePane::Key::PageUp, {0, 50}, {0, 0}},
        {MessagePane::Key::Down, {0, 285}, {0, 290}},
        {MessagePane::Key::Up, {0, 5}, {0, 0}},
        {MessagePane::Key::Right, {0, 0}, {7, 0}},
        {MessagePane::Key::Left, {3, 0}, {0, 0}},
        {MessagePane::Key::Home, {14, 70}, {0, 0}},
        {MessagePane::Key::End, {14, 0}, {0, 200}},
    };
    for (const auto& c : cases) {
        view.position = c.from;
        EXPECT_TRUE(pane.OnKey(c.key));
        EXPECT_EQ(view.position.x, c.to.x) << static_cast<int>(c.key);
        EXPECT_EQ(view.position.y, c.to.y) << static_cast<int>(c.key);
    }
    const int32_t widest = pane.TotalSize().width;
    // One character short of the full width is the limit to the right: lines of 31 characters are
    // 217 pixels wide, so x stays at 210.
    view.position = {widest - 7, 0};
    pane.OnKey(MessagePane::Key::Right);
    EXPECT_EQ(view.position.x, widest - 7);
    EXPECT_FALSE(pane.OnKey(MessagePane::Key::Other));
}

TEST_F(MessagePaneTest, DrawsEachLineBelowTheOnesBeforeInTheColourOfItsKind) {
    // The second argument is the kind, which alone picks the colour: 1 gives black, 2 dark blue
    // and 3 red.
    pane.AddLine("a", 1);
    pane.AddLine("b", 2);
    pane.AddLine("c", 3);
    RecordingCanvas canvas;
    pane.Draw(canvas);
    ASSERT_EQ(canvas.drawn.size(), 3u);
    EXPECT_EQ(canvas.drawn[1].at.y, 10);
    EXPECT_EQ(canvas.drawn[2].at.y, 20);
    EXPECT_EQ(canvas.drawn[0].colour, (PaneColour{0, 0, 0}));
    EXPECT_EQ(canvas.drawn[1].colour, (PaneColour{0, 0, 128}));
    EXPECT_EQ(canvas.drawn[2].colour, (PaneColour{255, 0, 0}));
}

}  // namespace
}  // namespace mornik
