#include "programs/windowed/OutputView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "support/PaintCounter.h"
#include "support/TempDirectory.h"
#include "support/ThreadSeconds.h"

namespace {

// A view that records the clicks on its link pieces.
class ClickRecordingView final : public OutputView {
public:
    using OutputView::OutputView;

    void OnItemClick(const std::string& text, bool left, bool right, bool doubleClick,
                     int32_t value1, int32_t value2) override {
        clicks.push_back(text + (left ? " left" : "") + (right ? " right" : "") +
                         (doubleClick ? " double" : "") + " " + std::to_string(value1) + " " +
                         std::to_string(value2));
    }

    std::vector<std::string> clicks;
};

class OutputViewTest : public ::testing::Test {
protected:
    OutputViewTest() {
        // Glyphs drawn without antialiasing keep the exact colours of their lines.
        QFont font("DejaVu Sans Mono", 10);
        font.setStyleStrategy(QFont::NoAntialias);
        view.viewport()->setFont(font);
        view.resize(320, 200);
        frame.show();
    }

    void AddLines(int count) {
        for (int i = 1; i <= count; ++i) {
            view.AddText("line ");
            view.AddNumber(i, OutputRgb(0, 0, 128));
            view.NewLine();
        }
    }

    // Draws the view at once, as the next paint would.
    QImage Paint() { return view.grab().toImage(); }

    int X() { return view.horizontalScrollBar()->value(); }
    int Y() { return view.verticalScrollBar()->value(); }

    QWidget frame;
    ClickRecordingView view{&frame};
};

TEST_F(OutputViewTest, DrawingFollowsTheNewestLineAndKeysScroll) {
    AddLines(100);
    view.AddText(std::string(200, 'w'));
    view.NewLine();
    Paint();
    const int bottom = view.GetTotalSize().height - view.viewport()->height();
    ASSERT_GT(bottom, 0);
    EXPECT_EQ(Y(), bottom);
    EXPECT_EQ(X(), 0);
    EXPECT_EQ(frame.windowTitle(), "Log");

    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(X(), 0);
    EXPECT_EQ(Y(), 0);
    const int line = view.GetLineHeight();
    const int character = view.GetCharacterWidth();
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(Y(), line);
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(Y(), 0);
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(Y(), view.viewport()->height());
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(Y(), 0);
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(X(), 2 * character);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(X(), character);

    QTest::keyClick(&view, Qt::Key_End);
    Paint();
    EXPECT_EQ(X(), 0);
    EXPECT_EQ(Y(), bottom);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(Y(), 0);
}

// A stream of lines, each handed over in a turn of the event loop of its own, is drawn at most
// every tenth of a second, not line by line; the newest line is drawn within that time. The
// bound is on the gaps between paintings, which a loaded machine only widens: none comes sooner
// than the interval after the one before (less the twentieth by which Qt's timers may fire
// early), but for the paintings that the scroll bar's appearing asks for.
TEST_F(OutputViewTest, NewLinesAreDrawnAtMostTenTimesASecond) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    PaintCounter counter(*view.viewport());
    for (int line = 1; line <= 2000; ++line) {
        AddLines(1);
        QCoreApplication::processEvents();
    }
    EXPECT_LE(counter.PaintsSoonerThan(OutputView::kRedrawIntervalMs * 9 / 10), 2)
        << testing::PrintToString(counter.gapsMs);
    // A line is measured when it is drawn.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view.GetLog().GetLines().back()->GetHeight() > 0; }, 20000));
    EXPECT_EQ(Y(), view.GetTotalSize().height - view.viewport()->height());
    EXPECT_GT(Y(), 0);
}

// A paint that scrolls to the newest line draws from there itself and asks for no other paint:
// one asked for would come at once, past the interval, and while lines keep coming each such
// paint would scroll again and ask for the next.
TEST_F(OutputViewTest, APaintThatScrollsAsksForNoOtherPaint) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    PaintCounter counter(*view.viewport());
    AddLines(100);
    view.viewport()->repaint();
    ASSERT_GT(Y(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.askedWhilePainting, 0);
    // A scroll by key still draws.
    counter.paints = 0;
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 20000));
}

// A paint measures the lines that came since the last one and draws those it shows, so that a
// log of fifty thousand lines paints a new line about as fast as a short log does.
TEST_F(OutputViewTest, APaintMeasuresTheNewLinesAndDrawsTheShownOnes) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    view.SetMaxLines(50000);
    AddLines(50000);
    view.viewport()->repaint();
    const int bottom = view.GetTotalSize().height - view.viewport()->height();
    ASSERT_EQ(Y(), bottom);
    const double start = ThreadSeconds();
    for (int paint = 0; paint < 20; ++paint) {
        AddLines(1);
        view.viewport()->repaint();
    }
    EXPECT_LT(ThreadSeconds() - start, 0.5);
    EXPECT_EQ(view.GetTotalSize().height - view.viewport()->height(), bottom);
    EXPECT_EQ(Y(), bottom);
    const auto& lines = view.GetLog().GetLines();
    EXPECT_EQ(lines.back()->GetPieces()[0].GetRect().bottom, view.viewport()->height())
        << "the newest line is drawn at the bottom";
    EXPECT_EQ(lines.front()->GetPieces()[0].GetRect().right, -1) << "the first line is not drawn";
}

TEST_F(OutputViewTest, ResizingAndTheLogFontChangeTheScrolling) {
    AddLines(50);
    Paint();
    const int total = view.GetTotalSize().height;
    view.resize(320, 300);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), total - view.viewport()->height());

    const int smallLine = view.GetLog().GetLines()[0]->GetHeight();
    view.SetLogFont("DejaVu Sans Mono", 200);
    Paint();
    EXPECT_GT(view.GetLog().GetLines()[0]->GetHeight(), smallLine);
    EXPECT_GT(view.GetTotalSize().height, total);
    EXPECT_EQ(view.verticalScrollBar()->maximum(),
              view.GetTotalSize().height - view.viewport()->height());
}

TEST_F(OutputViewTest, AShortLogDoesNotScroll) {
    AddLines(2);
    Paint();
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_PageDown);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(X(), 0);
    EXPECT_EQ(Y(), 0);
}

TEST_F(OutputViewTest, ClicksOnLinksReachOnItemClick) {
    AddLines(1);
    view.AddText("see ");
    view.AddText("details", kDefaultOutputColour, 5, 7);
    view.NewLine();
    Paint();
    const OutputTextItem& link = view.GetLog().GetLines()[1]->GetPieces()[1];
    const OutputRect& rect = link.GetRect();
    const QPoint onLink((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    EXPECT_EQ(link.GetColour(), OutputRgb(0, 128, 0));

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLink);
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, onLink);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(rect.left - 2, onLink.y()));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onLink);
    ASSERT_GE(view.clicks.size(), 3u);
    EXPECT_EQ(view.clicks[0], "details left 5 7");
    EXPECT_EQ(view.clicks[1], "details right 5 7");
    EXPECT_EQ(view.clicks.back(), "details left double 5 7");
}

// A link is underlined: some row of its pixels runs in its colour across the blank between its
// words, which only the line under it can fill.
TEST_F(OutputViewTest, LinksAreDrawnUnderlined) {
    view.AddText("see ");
    view.AddText("click here", kDefaultOutputColour, 1, 0);
    view.NewLine();
    const QImage image = Paint();
    const OutputTextItem& link = view.GetLog().GetLines()[0]->GetPieces()[1];
    const OutputRect& rect = link.GetRect();
    const OutputColour colour = link.GetColour();
    const QColor linkColour(RedOf(colour), GreenOf(colour), BlueOf(colour));
    const auto rowIsLinkColour = [&](int y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (image.pixelColor(view.viewport()->mapTo(&view, QPoint(x, y))) != linkColour) {
                return false;
            }
        }
        return true;
    };
    bool underlined = false;
    for (int y = rect.top; y <= rect.bottom && !underlined; ++y) {
        underlined = rowIsLinkColour(y);
    }
    EXPECT_TRUE(underlined);
}

TEST_F(OutputViewTest, PrintingWritesEveryLineToAPdf) {
    TempDirectory directory;
    AddLines(150);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = directory.Path("log.pdf");
    printer.setOutputFileName(QString::fromStdString(pdf));
    view.Print(printer);
    ASSERT_TRUE(std::filesystem::exists(pdf));

    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(20000)) << "pdftotext (poppler-utils) did not run";
    const std::string text = pdftotext.readAllStandardOutput().toStdString();
    for (const char* line : {"line 1\n", "line 2\n", "line 75\n", "line 150\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_NE(text.find('\f'), std::string::npos) << "150 lines take more than one page";
}

TEST_F(OutputViewTest, ScreenshotShowsTheColouredLines) {
    const struct {
        const char* text;
        OutputColour colour;
    } lines[] = {{"Note line in navy", OutputRgb(0, 0, 128)},
                 {"Success line in green", OutputRgb(0, 128, 0)},
                 {"Error line in red", OutputRgb(255, 0, 0)},
                 {"Plain line in black", OutputRgb(0, 0, 0)}};
    for (const auto& line : lines) {
        view.AddText(line.text, line.colour);
        view.NewLine();
    }
    view.AddText("A link: ");
    view.AddText("click here", kDefaultOutputColour, 1, 0);
    view.NewLine();
    view.SetTitle("Script log");
    const QImage image = Paint();
    const std::filesystem::path folder = FRELK_SCREENSHOTS;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(image.save(QString::fromStdString((folder / "output-view.png").string())));
    EXPECT_EQ(frame.windowTitle(), "Script log");

    // Each line holds pixels of its own colour, and of no other line's.
    const int lineHeight = view.GetLog().GetLines()[0]->GetHeight();
    for (int index = 0; index < 4; ++index) {
        std::vector<QColor> found;
        for (int y = index * lineHeight; y < (index + 1) * lineHeight; ++y) {
            for (int x = 0; x < view.viewport()->width(); ++x) {
                const QColor pixel = image.pixelColor(view.viewport()->mapTo(&view, QPoint(x, y)));
                if (pixel != Qt::white &&
                    pixel != view.viewport()->palette().color(QPalette::Base)) {
                    found.push_back(pixel);
                }
            }
        }
        const OutputColour colour = lines[index].colour;
        const QColor expected(RedOf(colour), GreenOf(colour), BlueOf(colour));
        ASSERT_FALSE(found.empty()) << lines[index].text;
        for (const QColor& pixel : found) {
            ASSERT_EQ(pixel, expected) << lines[index].text;
        }
    }
}

}  // namespace
