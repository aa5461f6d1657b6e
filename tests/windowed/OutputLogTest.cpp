/*
 * Checks a log that collects coloured pieces into a pending line, finishes the line at NewLine and
 * drops the oldest finished lines beyond a cap. Finished lines are compared as strings, taken
 * either from their pieces or through the log's export cursor. Measuring and drawing go through a
 * canvas that records each piece and gives it a fixed size per character, so extents and link
 * rectangles can be worked out by hand. Order counts there: HitTest finds a link only after it has
 * been drawn.
 */
#include "programs/windowed/OutputLog.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "programs/windowed/OutputCanvas.h"
#include "support/TempDirectory.h"

namespace {

// Each piece's text and colour as "text/RRGGBB", pieces of a line joined by '|'.
std::string Pieces(const OutputLine& line) {
    std::string described;
    for (const OutputTextItem& piece : line.GetPieces()) {
        char colour[8];
        snprintf(colour, sizeof colour, "%02X%02X%02X", RedOf(piece.GetColour()),
                 GreenOf(piece.GetColour()), BlueOf(piece.GetColour()));
        // `described` is empty only before the first piece, since each piece adds at least its
        // slash and colour; so no bar leads the text, even if the first piece is empty.
        described += (described.empty() ? "" : "|") + piece.GetText() + "/" + colour;
    }
    return described;
}

// Reads through the log's own export cursor, which FirstLine puts back to the start; an export
// already under way in the same log loses its place.
std::vector<std::string> Texts(OutputLog& log) {
    std::vector<std::string> texts;
    log.FirstLine();
    for (std::string text; log.NextLineText(text);) {
        texts.push_back(text);
    }
    return texts;
}

// Pieces 8 units wide per character and 10 high; remembers where each was drawn.
class GridCanvas final : public OutputCanvas {
public:
    OutputTextSize DrawPiece(const OutputTextItem& piece, int x, int y) override {
        drawn.push_back(piece.GetText() + "@" + std::to_string(x) + "," + std::to_string(y));
        // "ab" measures 16 by 10, for example.
        return {static_cast<int>(piece.GetText().size()) * 8, 10};
    }
    int OriginX() const override { return -4; }
    int OriginY() const override { return -20; }

    std::vector<std::string> drawn;
};

TEST(OutputLog, LineFeedsEndPiecesAndCarriageReturnsBecomeBlanks) {
    OutputLog log;
    // The carriage return turns into the blank after "a"; the line feed ends that piece but not
    // the line, so one NewLine gives one line of two pieces.
    log.AddText("a\r\nb");
    log.NewLine();
    ASSERT_EQ(log.GetLineCount(), 1);
    EXPECT_EQ(Pieces(*log.GetLines()[0]), "a /000000|b/000000");
    EXPECT_EQ(Texts(log), std::vector<std::string>{"a b"});
}

TEST(OutputLog, DefaultColourFollowsTheLinkValues) {
    OutputLog log;
    // A piece without a colour of its own takes this one, unless either of its two values is
    // nonzero: then it is a link and green. An explicit colour wins over both, as "own" shows.
    log.SetTextColour(OutputRgb(1, 2, 3));
    log.AddText("plain");
    log.AddText("link", kDefaultOutputColour, 7, 0);
    log.AddText("second", kDefaultOutputColour, 0, 9);
    log.AddText("own", OutputRgb(255, 0, 0), 1, 1);
    log.NewLine();
    EXPECT_EQ(Pieces(*log.GetLines()[0]), "plain/010203|link/008000|second/008000|own/FF0000");
    EXPECT_FALSE(log.GetLines()[0]->GetPieces()[0].IsLink());
    EXPECT_TRUE(log.GetLines()[0]->GetPieces()[2].IsLink());
}

TEST(OutputLog, NumbersAreFormattedWithoutTheLocale) {
    OutputLog log;
    log.AddNumber(-42);
    log.AddCharacter('/');
    log.AddReal(1234.5);
    log.NewLine();
    EXPECT_EQ(Texts(log), std::vector<std::string>{"-42/1.234500e+03"});
}

TEST(OutputLog, TheCapKeepsTheNewestLines) {
    struct Case {
        int32_t requested;
        int32_t kept;
    };
    // A request below 2 is raised to 2, negative ones included; 3 is kept as it is.
    for (const Case& c : {Case{2, 2}, Case{1, 2}, Case{0, 2}, Case{-5, 2}, Case{3, 3}}) {
        OutputLog log;
        log.SetMaxLines(c.requested);
        for (const char* text : {"one", "two", "three", "four"}) {
            log.AddText(text);
            log.NewLine();
        }
        EXPECT_EQ(log.GetMaxLines(), c.kept) << c.requested;
        const std::vector<std::string> all{"one", "two", "three", "four"};
        EXPECT_EQ(Texts(log), std::vector<std::string>(all.end() - c.kept, all.end()))
            << c.requested;
    }
}

TEST(OutputLog, ALowerCapTakesEffectAtTheNextLine) {
    OutputLog log;
    for (int i = 0; i < 5; ++i) {
        log.AddNumber(i);
        log.NewLine();
    }
    log.SetMaxLines(3);
    EXPECT_EQ(log.GetLineCount(), 5);
    // SetMaxLines itself drops nothing. This empty line is the sixth, and finishing it brings the
    // log down to three: 0, 1 and 2 go together.
    log.NewLine();
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"3", "4", ""}));
}

TEST(OutputLog, TimestampStartsEachLineOnce) {
    OutputLog log;
    log.SetTimestamp(true);
    log.AddText("first", OutputRgb(255, 0, 0));
    log.AddText(" part");
    log.NewLine();
    log.AddText("next");
    log.NewLine();
    const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d first part)");
    const std::vector<std::string> texts = Texts(log);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(std::regex_match(texts[0], stamped)) << texts[0];
    // The stamp is a piece of its own, before "first" and " part". The second AddText on the line
    // adds no further stamp.
    EXPECT_EQ(log.GetLines()[0]->GetPieces().size(), 3u);
    // The stamp stays black although the text that opened the line is red.
    EXPECT_EQ(log.GetLines()[0]->GetPieces()[0].GetColour(), OutputRgb(0, 0, 0));
    EXPECT_EQ(log.GetLines()[1]->GetPieces().size(), 2u);
}

TEST(OutputLog, EmptyLinesAreKeptAndTheExportEnds) {
    OutputLog log;
    log.NewLine();
    log.AddText("x");
    log.NewLine();
    log.AddText("pending");
    EXPECT_EQ(log.GetLineCount(), 2);
    // A value left over from before shows whether NextLineText writes its argument: the empty
    // first line must replace it, and so must the failing call past the end.
    std::string text = "old";
    EXPECT_FALSE(log.NextLineText(text)) << "no export before FirstLine";
    log.FirstLine();
    EXPECT_TRUE(log.NextLineText(text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(log.NextLineText(text));
    EXPECT_EQ(text, "x");
    text = "old";
    EXPECT_FALSE(log.NextLineText(text));
    EXPECT_EQ(text, "");
}

TEST(OutputLog, ClearDropsLinesPendingPiecesAndTheCursor) {
    OutputLog log;
    log.AddText("a");
    log.NewLine();
    log.AddText("b");
    log.FirstLine();
    log.Clear();
    // Finishes an empty line; had "b" survived the Clear, it would show up here.
    log.NewLine();
    EXPECT_EQ(log.GetLineCount(), 1);
    EXPECT_EQ(Texts(log), std::vector<std::string>{""});
}

TEST(OutputLog, FilesGetFinishedLinesWithCarriageReturnLineFeed) {
    TempDirectory directory;
    const std::string lineFile = directory.Write("lines.log", "before\r\n");
    OutputLog log;
    // The cap applies to the log, not to the line file: "one" is gone from the saved copy below
    // but stays in the line file, which is appended to as each line is finished.
    log.SetMaxLines(2);
    log.SetLineFile(lineFile);
    for (const char* text : {"one", "two", "three"}) {
        log.AddText(text);
        log.AddText("!", OutputRgb(0, 0, 255));
        log.NewLine();
    }
    log.AddText("open line");
    EXPECT_EQ(ReadFileBytes(lineFile), "before\r\none!\r\ntwo!\r\nthree!\r\n");

    // The old content is longer than the new, so a save that did not truncate would leave its tail
    // behind.
    const std::string saved = directory.Write("saved.txt", "a much longer earlier content");
    EXPECT_TRUE(log.SaveToFile(saved));
    EXPECT_EQ(ReadFileBytes(saved), "two!\r\nthree!\r\n");
    EXPECT_FALSE(log.SaveToFile(directory.Path("missing/saved.txt")));
}

TEST(OutputLog, AnUnwritableLineFileKeepsTheLine) {
    TempDirectory directory;
    OutputLog log;
    // The directory does not exist, so the file cannot be opened; NewLine must still keep the line
    // in memory.
    log.SetLineFile(directory.Path("missing/lines.log"));
    log.AddText("kept");
    log.NewLine();
    EXPECT_EQ(Texts(log), std::vector<std::string>{"kept"});
}

TEST(OutputLog, LayoutStacksLinesAndFindsLinksByTheirRectangles) {
    OutputLog log;
    log.AddText("ab");
    log.AddText("link", kDefaultOutputColour, 5, 6);
    log.NewLine();
    EXPECT_EQ(log.HitTest(0, 0), nullptr) << "a link not drawn yet is nowhere";
    // With no text added, this finishes an empty line between the other two. It takes no height,
    // which is why "longer line" is drawn at 10 and not at 20.
    log.NewLine();
    log.AddText("longer line");
    log.NewLine();
    GridCanvas canvas;
    const OutputExtent extent = log.LayOut(canvas);
    EXPECT_EQ(canvas.drawn, (std::vector<std::string>{"ab@0,0", "link@16,0", "longer line@0,10"}));
    // The widest line decides: "longer line" has 11 characters of 8, against 48 for "ab" and
    // "link" together.
    EXPECT_EQ(extent.width, 88);
    EXPECT_EQ(extent.height, 20) << "an empty line has no height";
    EXPECT_EQ(log.GetLines()[1]->GetWidth(), 0);

    // The link went to (16, 0) - (48, 10), moved by the origin (-4, -20).
    const struct {
        int x;
        int y;
        bool hit;
    } points[] = {{12, -20, true},  {44, -10, true}, {11, -15, false},
                  {45, -15, false}, {20, -9, false}, {0, -20, false}};
    // In these coordinates the link covers (12, -20) to (44, -10), edges included: x = 44 hits and
    // 45 misses. The last point lies on "ab", which is no link.
    for (const auto& point : points) {
        const OutputTextItem* piece = log.HitTest(point.x, point.y);
        EXPECT_EQ(piece != nullptr, point.hit) << point.x << "," << point.y;
        if (piece) {
            EXPECT_EQ(piece->GetText(), "link");
            EXPECT_EQ(piece->GetValue1(), 5);
            EXPECT_EQ(piece->GetValue2(), 6);
        }
    }
}

// A line is measured once, when it is first measured after it came; the log keeps the sum of
// the heights and the widest width as lines come and go, and a line dropped before it was
// measured is never measured. After ForgetSizes every line is measured anew.
TEST(OutputLog, EachLineIsMeasuredOnceAndTheSizesFollowTheLinesThatGo) {
    OutputLog log;
    log.SetMaxLines(3);
    const auto add = [&log](const char* text) {
        log.AddText(text);
        log.NewLine();
    };
    add("widest line");
    add("ab");
    GridCanvas canvas;
    OutputExtent extent = log.Measure(canvas);
    // Measuring also calls DrawPiece, so `drawn` tells which lines were measured. Each is placed
    // at height 0, not stacked.
    EXPECT_EQ(canvas.drawn, (std::vector<std::string>{"widest line@0,0", "ab@0,0"}));
    EXPECT_EQ(extent.width, 88);
    EXPECT_EQ(extent.height, 20);

    canvas.drawn.clear();
    // With the two lines above these make six, and the cap of 3 drops the first three, among them
    // "gone before measured".
    for (const char* text : {"gone before measured", "abc", "abcd", "x"}) {
        add(text);
    }
    extent = log.Measure(canvas);
    EXPECT_EQ(canvas.drawn, (std::vector<std::string>{"abc@0,0", "abcd@0,0", "x@0,0"}));
    EXPECT_EQ(extent.width, 32) << "the widest line went";
    EXPECT_EQ(extent.height, 30);
    canvas.drawn.clear();
    EXPECT_EQ(log.Measure(canvas).height, 30);
    EXPECT_EQ(canvas.drawn, std::vector<std::string>{});

    // The empty line pushes out "abc", taking its 10 off the height; "abcd" still sets the width.
    log.NewLine();
    extent = log.Measure(canvas);
    EXPECT_EQ(extent.width, 32);
    EXPECT_EQ(extent.height, 20) << "an empty line has no height";

    log.ForgetSizes();
    canvas.drawn.clear();
    EXPECT_EQ(log.Measure(canvas).height, 20);
    EXPECT_EQ(canvas.drawn, (std::vector<std::string>{"abcd@0,0", "x@0,0"}));

    log.Clear();
    extent = log.Measure(canvas);
    EXPECT_EQ(extent.width, 0);
    EXPECT_EQ(extent.height, 0);
}

// Only the lines that reach into the band are drawn, at their places below the first line kept;
// links are found on the lines drawn at a point's height.
TEST(OutputLog, DrawingABandDrawsItsLinesAndFindsTheirLinks) {
    OutputLog log;
    log.SetMaxLines(5);
    for (int line = 0; line < 7; ++line) {
        log.AddText("line");
        log.AddNumber(line, kDefaultOutputColour, line, 0);
        log.NewLine();
    }
    GridCanvas canvas;
    ASSERT_EQ(log.Measure(canvas).height, 50);
    // Measuring has recorded its own pieces; without this they would mix with those of the band.
    canvas.drawn.clear();
    log.Draw(canvas, 15, 30);
    EXPECT_EQ(canvas.drawn, (std::vector<std::string>{"line@0,10", "3@32,10", "line@0,20",
                                                      "4@32,20", "line@0,30", "5@32,30"}));

    // The canvas origin is (-4, -20): line 3, at 10 in the log, lies from -10 to 0.
    const OutputTextItem* link = log.HitTest(30, -5);
    // The "3" follows four characters of 8, so it spans 32 to 40, or 28 to 36 after the origin; x
    // = 30 is on it.
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetValue1(), 3);
    EXPECT_EQ(log.HitTest(10, 5), nullptr) << "on line 4, but not on its link";
    EXPECT_EQ(log.HitTest(30, -15), nullptr) << "line 2 was not drawn";
}

}  // namespace
