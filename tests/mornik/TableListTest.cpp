/*
 * Runs a table window against fakes for its font, canvas, window and owner, and checks its layout,
 * painting, marking and scrolling by exact pixels. A test fills columns and rows, shows the table
 * through the owner and paints it into a fresh canvas. Paint is what tells the table its client
 * size, so tests that click or page by the layout paint first. Clicks, keys, scroll bars and
 * commands then change the marks or the first visible row and column, which shows in the table's
 * getters, in the next canvas or in the window's counters.
 */
#include "programs/mornik/TableList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace mornik {
namespace {

// Texts 7 pixels a character wide, 10 pixels high.
class FixedMeasure : public TableTextMeasure {
public:
    int32_t TextWidth(std::string_view text) const override {
        return static_cast<int32_t>(text.size()) * 7;
    }
    int32_t TextHeight() const override { return 10; }
};

// Keeps fills and lines as pixels, so that edges can be checked point by point, but texts as
// records with their place and clip, and polygons only as a count.
class RecordingTableCanvas : public TableListCanvas {
public:
    int32_t TextWidth(std::string_view text) const override { return measure.TextWidth(text); }
    int32_t TextHeight() const override { return measure.TextHeight(); }
    void FillRectangle(const TableRect& area, TableRgb colour) override {
        // The right and bottom edges are outside the area, as with the end point of a line.
        for (int32_t y = area.top; y < area.bottom; ++y) {
            for (int32_t x = area.left; x < area.right; ++x) {
                Set({x, y}, colour);
            }
        }
    }
    // Lines run across or down; the end point stays undrawn.
    void DrawLine(TablePoint from, TablePoint to, TableRgb colour) override {
        // The sign of the distance, -1, 0 or 1, so lines run in either direction. From (0, 5) to
        // (3, 5) the step is (1, 0) and x = 0, 1, 2 are set; equal points set nothing.
        const int32_t dx = (to.x > from.x) - (to.x < from.x);
        const int32_t dy = (to.y > from.y) - (to.y < from.y);
        // A slanted line is refused because steps of one pixel both ways could miss the end point,
        // and the loop below stops only on meeting it.
        if (dx != 0 && dy != 0) {
            ADD_FAILURE() << "a slanted line from " << from.x << "," << from.y;
            return;
        }
        for (TablePoint at = from; at != to; at.x += dx, at.y += dy) {
            Set(at, colour);
        }
    }
    void DrawText(TablePoint at, std::string_view text, TableRgb, const TableRect& clip) override {
        texts.push_back({at, std::string(text), clip});
    }
    void DrawPolygon(const std::vector<TablePoint>&, TableRgb) override { ++markers; }

    // The colour of a pixel of the lines and fills (texts and markers left out).
    TableRgb At(int32_t x, int32_t y) const { return pixels.at(y * kPixelsWide + x); }

    bool Drew(const std::string& text) const {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const Drawn& drawn) { return drawn.text == text; });
    }

    struct Drawn {
        TablePoint at;
        std::string text;
        TableRect clip;
    };
    FixedMeasure measure;
    std::vector<Drawn> texts;
    int markers = 0;

private:
    static constexpr int32_t kPixelsWide = 400;
    static constexpr int32_t kPixelsHigh = 300;

    void Set(TablePoint at, TableRgb colour) {
        // Drawing outside the canvas is dropped, as a real surface clips it.
        if (at.x >= 0 && at.x < kPixelsWide && at.y >= 0 && at.y < kPixelsHigh) {
            pixels[at.y * kPixelsWide + at.x] = colour;
        }
    }

    std::vector<TableRgb> pixels = std::vector<TableRgb>(kPixelsWide * kPixelsHigh);
};

class FakeWindow : public TableListView {
public:
    void Repaint() override { ++repaints; }
    void RepaintArea(const TableRect& area) override { areas.push_back(area); }
    void Raise() override { ++raises; }
    void Close() override { ++closes; }

    int repaints = 0;
    int raises = 0;
    int closes = 0;
    std::vector<TableRect> areas;
};

// Hands out the same window at each opening, so its counters and areas add up over a close and a
// reopening.
class FakeOwner : public TableListOwner {
public:
    TableListView* OpenTableWindow(TableList&) override {
        ++opened;
        return &window;
    }
    void TakeFocus() override { ++focused; }

    FakeWindow window;
    int opened = 0;
    int focused = 0;
};

// A table window of 400 × 300 pixels: rows 14 pixels high from y 21 to 270, 18 of them.
class TableListTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 400;
    static constexpr int32_t kHeight = 300;
    static constexpr int32_t kRowsPerPage = 18;

    // Columns come first because the cells are set by column number, which counts from 1. Each
    // cell text names its place, so "r3c2" is row 3, column 2, and a test can tell from the texts
    // which cells were painted.
    void Fill(int rowCount, const std::vector<std::string>& titles) {
        for (const std::string& title : titles) {
            table.AddColumn(title, true, 0);
        }
        for (int number = 1; number <= rowCount; ++number) {
            TableListRow& row = table.AddRow();
            for (size_t column = 1; column <= titles.size(); ++column) {
                table.SetCell(row, static_cast<int32_t>(column),
                              "r" + std::to_string(number) + "c" + std::to_string(column));
            }
        }
    }

    RecordingTableCanvas Paint() {
        RecordingTableCanvas canvas;
        table.Paint(canvas, kWidth, kHeight);
        return canvas;
    }

    // The y of a point inside the visible row at the index (0 = the first visible one).
    static int32_t RowY(int index) { return 21 + 14 * index + 3; }

    // The table measures cell texts through this while it is filled, so it has to be declared
    // before the table.
    FixedMeasure measure;
    FakeOwner owner;  // outlives the table's window
    // The 1000 is the base of the command numbers: the tests pass OnCommand 1000 plus the command.
    TableList table{"", 1000, measure};
};

TEST_F(TableListTest, LayoutFollowsTheClientSizeAndFont) {
    table.Show(owner);
    Paint();
    const TableListLayout& layout = table.Layout();
    // The text height of 10 plus 4. The rows start 7 pixels below the title row, at 14 + 7.
    EXPECT_EQ(layout.rowHeight, 14);
    EXPECT_EQ(layout.rowsTop, 21);
    EXPECT_EQ(layout.statusSeparator, 300 - 14 - 5);
    EXPECT_EQ(layout.barThickness, 10);
    // The vertical bar of 10 pixels and one more pixel come off the width of 400. The data area
    // ends at 270 in the same way, 11 above the status separator at 281.
    EXPECT_EQ(layout.dataRight, 389);
    EXPECT_EQ(layout.dataBottom, 270);
    EXPECT_EQ(layout.dataLeft, 18);
    // Only whole rows count for a page: the 249 pixels from 21 to 270 hold 17 rows of 14 and a
    // part of an 18th, which is painted all the same.
    EXPECT_EQ(layout.PageRows(), 17);
    EXPECT_EQ(layout.horizontalBar, (TableRect{0, 270, 389, 280}));
    EXPECT_EQ(layout.verticalBar, (TableRect{389, 21, 399, 270}));
    // Each status box holds its label with the largest count, 2147483647: "Selected: "
    // and ten digits are 20 characters, "First: " and "Total: " with them 17.
    EXPECT_EQ(layout.selectedBox, (TableRect{255, 287, 398, 299}));
    EXPECT_EQ(layout.firstBox, (TableRect{131, 287, 253, 299}));
    EXPECT_EQ(layout.totalBox, (TableRect{7, 287, 129, 299}));
    EXPECT_EQ(layout.emptyBox, (TableRect{2, 287, 5, 299}));
}

TEST_F(TableListTest, EmptyResultShowsTitlesAndZeroCounts) {
    Fill(0, {"id", "name"});
    table.Show(owner);
    const RecordingTableCanvas canvas = Paint();
    EXPECT_EQ(table.Title(), "Table");
    for (const char* text : {"id", "name", "First: 0", "Total: 0", "Selected: 0"}) {
        EXPECT_TRUE(canvas.Drew(text)) << text;
    }
    EXPECT_EQ(table.LastPaintedRowCount(), 0u);
    EXPECT_FALSE(table.Click({30, RowY(0)}));
    EXPECT_FALSE(table.OnKey(TableList::Key::Other));
    // The return value tells whether the key is one the table handles, not whether anything moved.
    EXPECT_TRUE(table.OnKey(TableList::Key::End));
}

TEST_F(TableListTest, StatusBoxesShowLargeCountsWhole) {
    Fill(100000, {"id"});
    table.Show(owner);
    table.OnCommand(1000 + TableList::kSelectAllCommand);
    table.OnKey(TableList::Key::End);
    const RecordingTableCanvas canvas = Paint();
    for (const std::string text : {"Total: 100000", "First: 100000", "Selected: 100000"}) {
        const auto drawn = std::find_if(
            canvas.texts.begin(), canvas.texts.end(),
            [&](const RecordingTableCanvas::Drawn& each) { return each.text == text; });
        ASSERT_NE(drawn, canvas.texts.end()) << text;
        // Measures from where the text starts to the right edge of its clip, so a text that would
        // be cut there fails.
        EXPECT_GE(drawn->clip.right - drawn->at.x, measure.TextWidth(text)) << text;
    }
}

// The status boxes and the marker of an unmarked row are sunk (grey above and left, white below
// and right), a marked row's marker is raised; a grey line over a white one divides the titles
// and the status strip from the rows, and a grey line ends each row.
TEST_F(TableListTest, BoxesAreSunkMarkedRowsRaisedAndLinesDivideTheParts) {
    Fill(2, {"id", "name"});
    table.Show(owner);
    Paint();
    table.Click({20, RowY(1)});
    const RecordingTableCanvas canvas = Paint();
    const TableListLayout& layout = table.Layout();
    constexpr TableRgb grey = TableList::kGrey;
    constexpr TableRgb white = TableList::kWhite;
    // The first colour is expected on the top and left edges, the second on the right and bottom
    // ones. The top right and bottom left corners belong to the second, so the top edge is probed
    // at right - 2 and the left edge at bottom - 1. The bottom edge lies on y = bottom itself.
    // Swapping the two colours describes a raised box.
    const auto expectSunk = [&](const TableRect& box, TableRgb raisedEdge, TableRgb sunkEdge) {
        EXPECT_EQ(canvas.At(box.left, box.top), raisedEdge) << box.left << "," << box.top;
        EXPECT_EQ(canvas.At(box.right - 2, box.top), raisedEdge) << box.left << "," << box.top;
        EXPECT_EQ(canvas.At(box.left, box.bottom - 1), raisedEdge) << box.left << "," << box.top;
        EXPECT_EQ(canvas.At(box.right - 1, box.top), sunkEdge) << box.left << "," << box.top;
        EXPECT_EQ(canvas.At(box.right - 1, box.bottom), sunkEdge) << box.left << "," << box.top;
        EXPECT_EQ(canvas.At(box.left, box.bottom), sunkEdge) << box.left << "," << box.top;
    };
    for (const TableRect& box :
         {layout.emptyBox, layout.totalBox, layout.firstBox, layout.selectedBox}) {
        expectSunk(box, grey, white);
    }
    const int32_t markerRight = TableListLayout::kGap + layout.rowHeight;
    // One pixel more than the text, 11 here, so the marker ends above the grey line that closes
    // the row.
    const int32_t markerHeight = layout.textHeight + 1;
    expectSunk({TableListLayout::kGap, 21, markerRight, 21 + markerHeight}, grey, white);
    // The second row starts at 21 + 14 = 35 and is the one clicked, so its colours are swapped.
    expectSunk({TableListLayout::kGap, 35, markerRight, 35 + markerHeight}, white, grey);
    EXPECT_EQ(canvas.markers, 1);

    for (const int32_t separator : {layout.rowHeight, layout.statusSeparator}) {
        // Both ends of the client width are probed, as these lines span the whole window.
        for (const int32_t x : {0, kWidth - 1}) {
            EXPECT_EQ(canvas.At(x, separator + 1), grey) << separator;
            EXPECT_EQ(canvas.At(x, separator + 4), white) << separator;
        }
    }
    const TableListColumn& last = table.Columns().back();
    // The last of a row's 14 pixels: 34 for the first row and 48 for the second.
    for (const int32_t rowEnd : {21 + 13, 35 + 13}) {
        // The row line starts with the data area and ends with the last drawn column; the pixel
        // after it still has the background.
        EXPECT_EQ(canvas.At(layout.dataLeft, rowEnd), grey) << rowEnd;
        EXPECT_EQ(canvas.At(last.x + last.drawnWidth - 1, rowEnd), grey) << rowEnd;
        EXPECT_EQ(canvas.At(last.x + last.drawnWidth, rowEnd), TableList::kCellBackground)
            << rowEnd;
    }
}

TEST_F(TableListTest, ClickTogglesTheRowUnderThePoint) {
    Fill(3, {"id"});
    table.Show(owner);
    Paint();
    // y is 38, inside the second row, whose top is at 35; x is 20, just inside the first column at
    // 18.
    EXPECT_TRUE(table.Click({20, RowY(1)}));
    EXPECT_TRUE(table.Rows()[1].marked);
    EXPECT_EQ(table.SelectedCount(), 1);
    RecordingTableCanvas canvas = Paint();
    EXPECT_TRUE(canvas.Drew("Selected: 1"));
    EXPECT_EQ(canvas.markers, 1);
    // The marker strip of the row and the status strip are repainted.
    EXPECT_EQ(owner.window.areas,
              (std::vector<TableRect>{{0, 34, 18, 49}, {0, 286, kWidth, kHeight}}));

    EXPECT_FALSE(table.Click({20, RowY(3)})) << "below the last row";
    // The cells "r1c1" are 28 pixels wide, so the single column ends far left of 200 and the point
    // hits no cell.
    EXPECT_FALSE(table.Click({200, RowY(0)})) << "right of the last column";
    EXPECT_FALSE(table.Click({20, 5})) << "on the titles";
    // A second click on the same row takes the mark away, and the count falls with it.
    EXPECT_TRUE(table.Click({20, RowY(1)}));
    EXPECT_EQ(table.SelectedCount(), 0);

    table.OnCommand(1000 + TableList::kSelectAllCommand);
    EXPECT_EQ(table.SelectedCount(), 3);
    // A number that belongs to none of the table's commands is reported as not handled.
    EXPECT_FALSE(table.OnCommand(1000 + 7));
    table.OnCommand(1000 + TableList::kCloseCommand);
    EXPECT_EQ(owner.window.closes, 1);
    EXPECT_EQ(owner.focused, 1);
    // Closing lets go of the window but keeps the table with its rows, which is what allows the
    // reopening below.
    EXPECT_FALSE(table.HasWindow());

    // Reopened: the same rows, all unmarked, the first visible row kept.
    table.OnKey(TableList::Key::Down);
    table.Show(owner);
    // The window was gone, so Show asked the owner for a second one.
    EXPECT_EQ(owner.opened, 2);
    EXPECT_EQ(table.SelectedCount(), 0);
    EXPECT_FALSE(table.Rows()[0].marked);
    EXPECT_EQ(table.FirstRowNumber(), 2);
}

TEST_F(TableListTest, KeysAndScrollBarsMoveTheFirstVisibleRow) {
    Fill(100, {"id"});
    table.Show(owner);
    // The page keys need the layout, and with it the 17 rows of a page, that this paint sets.
    Paint();
    // The steps build on each other. End makes row 100 the first visible one, PageUp goes back 17
    // to 83, and from row 1 PageDown leads to 18 and 35. At either end the row number stays where
    // it is.
    const struct {
        TableList::Key key;
        int32_t first;
    } steps[] = {{TableList::Key::End, 100},     {TableList::Key::Down, 100},
                 {TableList::Key::PageUp, 83},   {TableList::Key::Up, 82},
                 {TableList::Key::Home, 1},      {TableList::Key::Up, 1},
                 {TableList::Key::PageDown, 18}, {TableList::Key::PageDown, 35}};
    for (const auto& step : steps) {
        table.OnKey(step.key);
        EXPECT_EQ(table.FirstRowNumber(), step.first);
    }
    EXPECT_TRUE(table.ScrollRows(TableList::Scroll::ThumbPosition, 60));
    EXPECT_EQ(table.FirstRowNumber(), 60);
    // Here false means that nothing moved, unlike OnKey, which returns true for End on an empty
    // table.
    EXPECT_FALSE(table.ScrollRows(TableList::Scroll::ThumbPosition, 60)) << "no change";
    // A position beyond the rows is held at the last one.
    EXPECT_TRUE(table.ScrollRows(TableList::Scroll::ThumbPosition, 500));
    EXPECT_EQ(table.FirstRowNumber(), 100);
    EXPECT_FALSE(table.ScrollRows(TableList::Scroll::Other));

    // End shows only the last row at the top of the data area.
    const RecordingTableCanvas canvas = Paint();
    EXPECT_EQ(table.LastPaintedRowCount(), 1u);
    EXPECT_TRUE(canvas.Drew("r100c1"));
    EXPECT_TRUE(canvas.Drew("First: 100"));
}

TEST_F(TableListTest, PaintVisitsOnlyTheRowsAndColumnsThatFit) {
    Fill(100000, {"a", "b", "c"});
    table.Show(owner);
    table.ScrollRows(TableList::Scroll::ThumbPosition, 50000);
    // 11 pixels lower, the bottom edge of the data area falls on the top of the 18th row,
    // which is still painted.
    RecordingTableCanvas canvas;
    table.Paint(canvas, kWidth, kHeight - 11);
    // The separator is at 289 - 14 - 5 = 270, and 11 above it is 259, the same as 21 + 17 * 14.
    ASSERT_EQ(table.Layout().dataBottom, 21 + 17 * 14);
    EXPECT_EQ(table.LastPaintedRowCount(), static_cast<size_t>(kRowsPerPage));
    // Three titles, three status texts (the first box stays empty) and the painted cells.
    EXPECT_EQ(canvas.texts.size(), 3u + 3u + 3u * kRowsPerPage);
    EXPECT_TRUE(canvas.Drew("r50000c1"));
    // Row 50017 is the 18th from 50000 and the last one painted.
    EXPECT_TRUE(canvas.Drew("r50017c3"));
    EXPECT_FALSE(canvas.Drew("r50018c1"));
}

TEST_F(TableListTest, ColumnsWidenToTheirTextsAndScrollByWholeColumns) {
    for (const char* title : {"one", "two", "three", "four"}) {
        table.AddColumn(title, true, 0);
    }
    TableListRow& row = table.AddRow();
    // 22 characters at 7 pixels give 154, more than the title's 21, so the cell sets the width.
    table.SetCell(row, 2, std::string(22, 'x'));
    EXPECT_EQ(table.Columns()[0].width, 21);
    EXPECT_EQ(table.Columns()[1].width, 154);
    table.SetCell(row, 2, "short");
    EXPECT_EQ(table.Columns()[1].width, 154) << "a column never narrows";
    // The third column starts at 46 + 161 = 207, and its 215 drawn pixels would reach 422, so it
    // is cut at 389. The fourth would start at 424 and isn't drawn.
    table.SetCell(row, 3, std::string(30, 'y'));  // 210 pixels: starts left of 389, is cut
    table.Show(owner);
    Paint();
    EXPECT_TRUE(table.Columns()[2].drawn);
    EXPECT_FALSE(table.Columns()[3].drawn);
    // A column is drawn 5 pixels wider than its text, 21 + 5 = 26, and 2 more separate it from the
    // next.
    EXPECT_EQ(table.Columns()[1].x, 18 + 26 + 2);

    EXPECT_TRUE(table.ScrollColumns(TableList::Scroll::PageOn));
    EXPECT_EQ(table.FirstColumn()->number, 4) << "the page starts after the cut column";
    // Paints again so that the drawn columns match the new first column before the next page step.
    Paint();
    EXPECT_FALSE(table.ScrollColumns(TableList::Scroll::PageOn)) << "nothing follows";
    // Column 3 takes 217 of the 371 pixels, column 2 would need 161 more.
    EXPECT_TRUE(table.ScrollColumns(TableList::Scroll::PageBack));
    EXPECT_EQ(table.FirstColumn()->number, 3);
    // Left and Right move by one column whatever its width, unlike the page steps above, which go
    // by what fits.
    table.OnKey(TableList::Key::Left);
    EXPECT_EQ(table.FirstColumn()->number, 2);
    table.OnKey(TableList::Key::Right);
    EXPECT_EQ(table.FirstColumn()->number, 3);
    EXPECT_TRUE(table.ScrollColumns(TableList::Scroll::Top));
    EXPECT_EQ(table.FirstColumn()->number, 1);
    EXPECT_TRUE(table.ScrollColumns(TableList::Scroll::ThumbPosition, 2));
    EXPECT_EQ(table.FirstColumn()->number, 2);
    // Bottom makes the last column the first visible one, as End does with the rows.
    EXPECT_TRUE(table.ScrollColumns(TableList::Scroll::Bottom));
    EXPECT_EQ(table.FirstColumn()->number, 4);
}

}  // namespace
}  // namespace mornik
