// FrelkApp as a user starts it: with a control file, on a virtual X server, worked with keys,
// running its application through the engine beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <chrono>
#include <memory>
#include <string>

#include "support/SignalledEnd.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"
#include "support/VirtualScreen.h"

namespace {

const QRgb kNavy = qRgb(0, 0, 128);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// A run that a cancel reaches ends within a second; one that it does not reach ends only once
// the cancel's wait for it has given up, after 6 s.
constexpr auto kWellWithinTheCancelsWait = std::chrono::seconds(5);

// FrelkApp started on a virtual X server, with a registry and a folder of its own, and a control
// file whose application "Demo" runs a script on F2.
class FrelkAppProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }

    // The control file's other settings, each a line, come before its application.
    void StartFrelkApp(const std::string& script, const std::string& settings = "") {
        const std::string control = directory.Write(
            "app.ctl", "TITLE=Tools\n" + settings + "SCRIPT=" + script + "\nNAME=Demo\nKEY=F2\n");
        screen = std::make_unique<VirtualScreen>(directory, FRELK_X11_LEAK_SUPPRESSIONS);
        ASSERT_TRUE(screen->IsUp()) << "Xvfb gave no display";
        program = screen->Start({FRELK_APP_PROGRAM, control});
        ASSERT_TRUE(program->IsStarted());
    }

    TemporaryRegistry registry;
    TempDirectory directory;
    std::unique_ptr<VirtualScreen> screen;
    std::unique_ptr<StartedProgram> program;
};

// The application's key runs it: its log lines in colour, then the blue line that ends a run;
// Del clears the log, and File > Exit ends the program.
TEST_F(FrelkAppProgram, RunsTheApplicationOfItsKeyAndExits) {
    const std::string script = directory.Write(
        "hello.frk", "LOG \"Hello from the script\" NOTE;\nLOG \"This line is red\" ERROR;\n");
    ASSERT_NO_FATAL_FAILURE(StartFrelkApp(script));

    ASSERT_TRUE(screen->Focus("Tools - Demo"));
    screen->Press({"F2"});
    const std::optional<QImage> run = screen->WaitForScreen([](const QImage& image) {
        return ShowsColour(image, kNavy) && ShowsColour(image, kRed) && ShowsColour(image, kBlue);
    });
    ASSERT_TRUE(run.has_value());
    QDir().mkpath(FRELK_SCREENSHOTS);
    EXPECT_TRUE(run->save(FRELK_SCREENSHOTS "/frelkapp-under-x.png"));

    screen->Press({"Delete"});
    EXPECT_TRUE(screen->WaitForScreen([](const QImage& image) {
        return !ShowsColour(image, kNavy) && !ShowsColour(image, kRed) &&
               !ShowsColour(image, kBlue);
    }));
    screen->Press({"alt+f", "x"});
    EXPECT_EQ(program->WaitForExit(std::chrono::seconds(60)), 0);
}

// A script that shows message boxes in a loop: while a box waits for its OK, FrelkApp's own
// window still takes Ctrl+Q, which closes the box and ends the run with the blue line.
TEST_F(FrelkAppProgram, CancelEndsALoopOfMessageBoxes) {
    const std::string script =
        directory.Write("boxes.frk", "WHILE TRUE;\n  LOG \"stop me\" NOTE POPUP;\nWEND;\n");
    ASSERT_NO_FATAL_FAILURE(StartFrelkApp(script));

    ASSERT_TRUE(screen->Focus("Tools - Demo"));
    screen->Press({"F2"});
    ASSERT_TRUE(screen->WaitForFocus("Frelk message")) << "focused: " << screen->FocusedTitle();
    if (const std::optional<QImage> box = screen->Grab()) {
        QDir().mkpath(FRELK_SCREENSHOTS);
        EXPECT_TRUE(box->save(FRELK_SCREENSHOTS "/frelkapp-message-box.png"));
    }

    ASSERT_TRUE(screen->Focus("Tools - Demo"));
    screen->Press({"ctrl+q"});
    const std::optional<QImage> cancelled =
        screen->WaitForScreen([](const QImage& image) { return ShowsColour(image, kBlue); });
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_TRUE(cancelled->save(FRELK_SCREENSHOTS "/frelkapp-message-boxes-cancelled.png"));
    EXPECT_FALSE(screen->Shows("Frelk message"));
    EXPECT_TRUE(program->IsRunning());
}

// A template with two POPUP lines, cancelled while its first box waits: Ctrl+Q closes the box,
// opens no second one, and the run's end line reaches its log within a second, not after the
// cancel's wait for a run that does not stop has given up (6 s); the File menu opens at once.
// The time is the log's, which a loaded machine delays far less than the screen's drawing, and
// its bound lies between the two.
TEST_F(FrelkAppProgram, CancelDuringTheFirstOfTwoTemplateBoxesEndsTheRunAtOnce) {
    const std::string script = directory.Write(
        "boxes.frk",
        "LIST T = \"+++POPUP first box\", \"line one\", \"+++POPUP second box\", \"line two\";\n"
        "MASK \"m\" SOURCE VAR T;\nMASK \"m\" GENERATE VAR R;\n");
    const std::string log = directory.Path("run.log");
    ASSERT_NO_FATAL_FAILURE(StartFrelkApp(script, "LOGFILE=" + log + "\n"));

    ASSERT_TRUE(screen->Focus("Tools - Demo"));
    screen->Press({"F2"});
    ASSERT_TRUE(screen->WaitForFocus("Frelk")) << "focused: " << screen->FocusedTitle();
    ASSERT_TRUE(screen->Focus("Tools - Demo"));
    screen->Press({"ctrl+q"});
    const auto cancelled = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForFileText(log, "End of Frelk execution", std::chrono::seconds(60)))
        << ReadFileBytes(log);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, kWellWithinTheCancelsWait);
    EXPECT_NE(ReadFileBytes(log).find("PROGRAM INTERRUPTED: Cancelled by user"), std::string::npos)
        << ReadFileBytes(log);
    // The end line, at the left of the log: the box's blue icon may stay on the screen until
    // the window has drawn over it.
    const std::optional<QImage> ended = screen->WaitForScreen([this](const QImage& image) {
        return ShowsColour(image.copy(0, 0, 200, image.height()), kBlue) && !screen->Shows("Frelk");
    });
    ASSERT_TRUE(ended.has_value());
    QDir().mkpath(FRELK_SCREENSHOTS);
    EXPECT_TRUE(ended->save(FRELK_SCREENSHOTS "/frelkapp-template-boxes-cancelled.png"));

    // The closed box may have taken the keyboard focus with it; the menu is FrelkApp's own.
    ASSERT_TRUE(screen->Focus("Tools - Demo"));
    screen->Press({"alt+f", "x"});
    EXPECT_EQ(program->WaitForExit(std::chrono::seconds(60)), 0);
}

// One console event ends FrelkApp, offscreen, while the application it ran at start waits in a
// message box: the run ends as on a cancel, without a question, its log file closed with the
// cancel's and the end's lines, within the cancel's wait; then the program ends, as a program
// that the signal ended.
class FrelkAppConsoleEvent : public ::testing::TestWithParam<ConsoleEvent> {};

TEST_P(FrelkAppConsoleEvent, EndsTheProgramWithItsRunWaitingInAMessageBox) {
    TemporaryRegistry registry;
    TempDirectory directory;
    const std::string log = directory.Path("run.log");
    const std::string script = WriteScriptWaitingInABox(directory);
    const std::string control =
        directory.Write("app.ctl", "TITLE=Tools\nLOGFILE=" + log + "\nSCRIPT=" + script +
                                       "\nNAME=Demo\nAUTORUN=TRUE\n");
    const OffscreenProgramEnvironment environment(FRELK_X11_LEAK_SUPPRESSIONS);
    StartedProgram program({FRELK_APP_PROGRAM, control}, environment.Get());
    ExpectTheSignalEndsTheRunInItsBox(program, directory, log, GetParam().signal);
}

// The X server ends while the application it ran at start is up, in a message box or in a loop
// that shows nothing: FrelkApp ends as on a console event, the run cancelled and its log closed
// with the cancel's and the end's lines, with exit 1 and the reason.
class FrelkAppDisplayLoss : public ::testing::TestWithParam<RunUp> {};

TEST_P(FrelkAppDisplayLoss, EndsTheProgramWithItsRunsLines) {
    if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TemporaryRegistry registry;
    TempDirectory directory;
    const std::string log = directory.Path("run.log");
    const std::string control = directory.Write(
        "app.ctl", "TITLE=Tools\nLOGFILE=" + log + "\nSCRIPT=" + GetParam().write(directory) +
                       "\nNAME=Demo\nAUTORUN=TRUE\n");
    VirtualScreen screen(directory, FRELK_X11_LEAK_SUPPRESSIONS);
    ASSERT_TRUE(screen.IsUp()) << "Xvfb gave no display";
    const std::string errors = directory.Path("errors");
    const std::unique_ptr<StartedProgram> program =
        screen.Start({FRELK_APP_PROGRAM, control}, errors);
    ExpectALostDisplayEndsTheRun(screen, *program, GetParam(), directory, log, errors, "FrelkApp");
}

INSTANTIATE_TEST_SUITE_P(Runs, FrelkAppDisplayLoss, ::testing::ValuesIn(kRunsUp), ParamName());

INSTANTIATE_TEST_SUITE_P(Events, FrelkAppConsoleEvent, ::testing::ValuesIn(kConsoleEvents),
                         ParamName());

}  // namespace
