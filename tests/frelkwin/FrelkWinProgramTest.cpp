// FrelkWin as a user starts it: on a virtual X server, worked with keys, running a script with
// the engine beside it. What the server shows is read from its frame buffer.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryProfileStore.h"
#include "programs/windowed/frelkwin/CFrelkWinApp.h"
#include "programs/windowed/frelkwin/core/ServerRegistration.h"
#include "support/ProgramRun.h"
#include "support/SignalledEnd.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"
#include "support/VirtualScreen.h"

namespace {

// A run that a cancel reaches ends within a second; one that it does not reach ends only once
// the cancel's wait for it has given up, after 6 s.
constexpr auto kWellWithinTheCancelsWait = std::chrono::seconds(4);

int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

void SaveScreenshot(const QImage& screen, const char* name) {
    QDir().mkpath(FRELK_SCREENSHOTS);
    EXPECT_TRUE(screen.save(QString(FRELK_SCREENSHOTS "/") + name));
}

// Opens a script with Ctrl+O and the file dialog, which starts its run.
void OpenScriptByKeys(VirtualScreen& screen, StartedProgram& program, const std::string& script) {
    ASSERT_TRUE(screen.Focus("FrelkWin"));
    screen.Press({"ctrl+o"});
    ASSERT_TRUE(screen.WaitForFocus("Open")) << "the program ended: " << !program.IsRunning();
    ASSERT_TRUE(screen.EnterPath("Open", screen.FocusedWindow(), script))
        << "focused: " << screen.FocusedTitle();
}

// FrelkWin as a user starts it on a virtual X server, with a registry and a folder of its own,
// and scripts that run as they are opened.
class FrelkWinProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        profile.SetString("Options", "NoExecute", "0");
    }

    void StartFrelkWin() {
        screen = std::make_unique<VirtualScreen>(directory, FRELK_X11_LEAK_SUPPRESSIONS);
        ASSERT_TRUE(screen->IsUp()) << "Xvfb gave no display";
        program = screen->Start({FRELK_WIN_PROGRAM});
        ASSERT_TRUE(program->IsStarted());
    }

    TemporaryRegistry registry;
    TempDirectory directory;
    RegistryProfileStore profile{CFrelkWinApp::kProfileKey};
    std::unique_ptr<VirtualScreen> screen;
    std::unique_ptr<StartedProgram> program;
};

// Ctrl+Q without a script does nothing; Ctrl+O opens a script, which runs and shows its log in
// colour; Ctrl+Q then asks before it cancels the run.
TEST_F(FrelkWinProgram, OpensRunsAndCancelsAScriptByKeys) {
    profile.SetString("Options", "Fontname", "DejaVu Sans");
    profile.SetString("Options", "FontSize", "160");
    const std::string script =
        directory.Write("hello.frk",
                        "LOG \"Hello from a script\" NOTE;\nLOG \"This line is red\" ERROR;\n"
                        "WHILE TRUE;\n  SLEEP 1;\nWEND;\n");
    ASSERT_NO_FATAL_FAILURE(StartFrelkWin());

    ASSERT_TRUE(screen->Focus("FrelkWin"));
    screen->Press({"ctrl+q"});
    ASSERT_NO_FATAL_FAILURE(OpenScriptByKeys(*screen, *program, script));

    // The run's navy and red lines appear on the screen->
    constexpr int kLinePixels = 50;
    const std::optional<QImage> running = screen->WaitForScreen([](const QImage& image) {
        return CountPixels(image, qRgb(255, 0, 0)) >= kLinePixels &&
               CountPixels(image, qRgb(0, 0, 128)) >= kLinePixels;
    });
    ASSERT_TRUE(running.has_value());
    SaveScreenshot(*running, "frelkwin-under-x.png");

    // The question is captioned with the script's path.
    ASSERT_TRUE(screen->Focus("FrelkWin"));
    screen->Press({"ctrl+q"});
    ASSERT_TRUE(screen->WaitForFocus(script));
    if (const std::optional<QImage> question = screen->Grab()) {
        SaveScreenshot(*question, "frelkwin-cancel-question.png");
    }
    screen->Press({"Return"});
    EXPECT_TRUE(program->IsRunning());
}

// A window that a script shows takes the keys from FrelkWin's own; cancelling the run ends it.
TEST_F(FrelkWinProgram, AScriptsWindowTakesTheFocus) {
    const std::string script = directory.Write(
        "places.frk",
        "TREE \"t\" TITLE \"Places\";\nTREE \"t\" ADD \"World\";\nTREE \"t\" SHOW;\n");
    ASSERT_NO_FATAL_FAILURE(StartFrelkWin());

    ASSERT_NO_FATAL_FAILURE(OpenScriptByKeys(*screen, *program, script));
    ASSERT_TRUE(screen->WaitForFocus("Places")) << "focused: " << screen->FocusedTitle();

    ASSERT_TRUE(screen->Focus("FrelkWin"));
    screen->Press({"ctrl+q"});
    ASSERT_TRUE(screen->WaitForFocus(script));
    screen->Press({"Return"});
    EXPECT_TRUE(program->IsRunning());
}

// Whether the toolbar's Cancel button is live, its square dark, rather than greyed out.
bool CancelButtonIsLive(const QImage& screen) {
    const QRect square(125, 28, 20, 20);
    int dark = 0;
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x) {
            dark += qGray(screen.pixel(x, y)) < 64 ? 1 : 0;
        }
    }
    return dark >= 100;
}

// A script that shows message boxes in a loop: OK to one box brings the next, and while a box
// waits for its OK, FrelkWin's own window still takes Ctrl+Q, whose Yes closes the box and ends
// the run.
TEST_F(FrelkWinProgram, CancelEndsALoopOfMessageBoxes) {
    const std::string script =
        directory.Write("boxes.frk", "WHILE TRUE;\n  LOG \"stop me\" NOTE POPUP;\nWEND;\n");
    ASSERT_NO_FATAL_FAILURE(StartFrelkWin());

    ASSERT_NO_FATAL_FAILURE(OpenScriptByKeys(*screen, *program, script));
    // The key goes to the box itself once it is up, whatever has the focus then.
    const std::string first = screen->WaitForWindow("Frelk message");
    ASSERT_TRUE(screen->FocusWindow(first)) << "focused: " << screen->FocusedTitle();
    screen->Press({"Return"});
    const std::string next = screen->WaitForWindow("Frelk message", first);
    ASSERT_FALSE(next.empty()) << "focused: " << screen->FocusedTitle();
    ASSERT_TRUE(screen->FocusWindow(next));
    const std::optional<QImage> box = screen->Grab();
    ASSERT_TRUE(box.has_value());
    SaveScreenshot(*box, "frelkwin-message-box.png");
    EXPECT_TRUE(CancelButtonIsLive(*box));

    ASSERT_TRUE(screen->Focus("FrelkWin"));
    screen->Press({"ctrl+q"});
    ASSERT_TRUE(screen->WaitForFocus(script)) << "focused: " << screen->FocusedTitle();
    screen->Press({"Return"});
    const std::optional<QImage> cancelled =
        screen->WaitForScreen([](const QImage& image) { return !CancelButtonIsLive(image); });
    ASSERT_TRUE(cancelled.has_value());
    SaveScreenshot(*cancelled, "frelkwin-message-boxes-cancelled.png");
    EXPECT_FALSE(screen->Shows("Frelk message"));
    EXPECT_TRUE(program->IsRunning());
}

// Two script windows, each run showing a window: Ctrl+Q and Yes in the second window closes its
// run's tree, and the first window's dialog stays; its OK reaches the first run, which logs its
// green line.
TEST_F(FrelkWinProgram, CancelInOneWindowLeavesAnotherWindowsRunAlone) {
    profile.SetString("Options", "Fontname", "DejaVu Sans");
    profile.SetString("Options", "FontSize", "160");
    const std::string asking = directory.Write(
        "ask.frk", "N = \"\";\nINPUT EDIT N \"Name\";\nINPUT NOW;\nLOG \"answered\" SUCCESS;\n");
    const std::string places = directory.Write(
        "places.frk",
        "TREE \"t\" TITLE \"Places\";\nTREE \"t\" ADD \"World\";\nTREE \"t\" SHOW;\n");
    ASSERT_NO_FATAL_FAILURE(StartFrelkWin());

    ASSERT_NO_FATAL_FAILURE(OpenScriptByKeys(*screen, *program, asking));
    ASSERT_TRUE(screen->WaitForFocus("Frelk Input")) << "focused: " << screen->FocusedTitle();
    ASSERT_NO_FATAL_FAILURE(OpenScriptByKeys(*screen, *program, places));
    ASSERT_TRUE(screen->WaitForFocus("Places")) << "focused: " << screen->FocusedTitle();
    if (const std::optional<QImage> both = screen->Grab()) {
        SaveScreenshot(*both, "frelkwin-two-runs-showing.png");
    }

    ASSERT_TRUE(screen->Focus("FrelkWin"));
    screen->Press({"ctrl+q"});
    ASSERT_TRUE(screen->WaitForFocus(places)) << "focused: " << screen->FocusedTitle();
    screen->Press({"Return"});
    const std::optional<QImage> cancelled =
        screen->WaitForScreen([this](const QImage&) { return !screen->Shows("Places"); });
    ASSERT_TRUE(cancelled.has_value());
    SaveScreenshot(*cancelled, "frelkwin-one-run-cancelled.png");
    ASSERT_TRUE(screen->Focus("Frelk Input")) << "the other run's dialog was closed";
    screen->Press({"Return"});
    // The first script's window, second in the Window menu after the empty one.
    ASSERT_TRUE(screen->Focus("FrelkWin"));
    screen->Press({"alt+w", "2"});
    const std::optional<QImage> answered = screen->WaitForScreen(
        [](const QImage& image) { return CountPixels(image, qRgb(0, 128, 0)) >= 50; });
    ASSERT_TRUE(answered.has_value());
    SaveScreenshot(*answered, "frelkwin-other-run-answered.png");
}

// A template with two POPUP lines, cancelled while its first box waits: Yes to the question
// closes the box, opens no second one, and the run's end comes back within a second, not
// after the cancel's wait for a run that does not stop has given up (6 s).
TEST_F(FrelkWinProgram, CancelDuringTheFirstOfTwoTemplateBoxesEndsTheRunAtOnce) {
    const std::string script = directory.Write(
        "boxes.frk",
        "LIST T = \"+++POPUP first box\", \"line one\", \"+++POPUP second box\", \"line two\";\n"
        "MASK \"m\" SOURCE VAR T;\nMASK \"m\" GENERATE VAR R;\n");
    ASSERT_NO_FATAL_FAILURE(StartFrelkWin());

    ASSERT_NO_FATAL_FAILURE(OpenScriptByKeys(*screen, *program, script));
    ASSERT_TRUE(screen->WaitForFocus("Frelk")) << "focused: " << screen->FocusedTitle();
    ASSERT_TRUE(screen->Focus("FrelkWin"));
    screen->Press({"ctrl+q"});
    ASSERT_TRUE(screen->WaitForFocus(script)) << "focused: " << screen->FocusedTitle();
    screen->Press({"Return"});
    const auto cancelled = std::chrono::steady_clock::now();
    const std::optional<QImage> ended = screen->WaitForScreen([this](const QImage& image) {
        return !CancelButtonIsLive(image) && !screen->Shows("Frelk");
    });
    const auto took = std::chrono::steady_clock::now() - cancelled;
    ASSERT_TRUE(ended.has_value());
    SaveScreenshot(*ended, "frelkwin-template-boxes-cancelled.png");
    EXPECT_LT(took, kWellWithinTheCancelsWait);
}

// A file chooser that one run's INPUT dialog opens holds that dialog alone: FrelkWin's window
// still takes Ctrl+Q, whose Yes ends the run with its dialog and chooser.
TEST_F(FrelkWinProgram, AnInputDialogsFileChooserHoldsOnlyItsDialog) {
    const std::string script =
        directory.Write("pick.frk", "F = \"\";\nINPUT EDIT F \"Pick a file:\" FILE;\nINPUT NOW;\n");
    ASSERT_NO_FATAL_FAILURE(StartFrelkWin());

    ASSERT_NO_FATAL_FAILURE(OpenScriptByKeys(*screen, *program, script));
    const std::string inputTitle = "Frelk Input";
    ASSERT_TRUE(screen->WaitForFocus(inputTitle)) << "focused: " << screen->FocusedTitle();
    screen->Press({"Tab", "space"});
    const std::optional<QImage> choosing = screen->WaitForScreen(
        [this, &inputTitle](const QImage&) { return screen->FocusedTitle() != inputTitle; });
    ASSERT_TRUE(choosing.has_value());
    SaveScreenshot(*choosing, "frelkwin-input-file-chooser.png");
    const std::string chooserTitle = screen->FocusedTitle();

    ASSERT_TRUE(screen->Focus("FrelkWin"));
    screen->Press({"ctrl+q"});
    ASSERT_TRUE(screen->WaitForFocus(script)) << "focused: " << screen->FocusedTitle();
    screen->Press({"Return"});
    const std::optional<QImage> cancelled = screen->WaitForScreen([&](const QImage& image) {
        return !CancelButtonIsLive(image) && !screen->Shows(inputTitle) &&
               !screen->Shows(chooserTitle);
    });
    ASSERT_TRUE(cancelled.has_value());
    SaveScreenshot(*cancelled, "frelkwin-input-file-chooser-cancelled.png");
    EXPECT_TRUE(program->IsRunning());
}

// One of two runs that each ask for a file: its dialog (INPUT's, or an OBJ EDIT window's with a
// file field), the file chooser its "..." button opens, and the file where the run writes what
// its dialog answered once it goes on.
struct ChoosingRun {
    std::string script;
    std::string dialog;
    std::string answer;
    std::string chooser;
};

// A run whose dialog, titled with the name, asks for a file and which then writes the answer.
ChoosingRun WriteChoosingScript(const TempDirectory& directory, const std::string& name,
                                bool objectEdit) {
    ChoosingRun run;
    run.dialog = name;
    run.answer = directory.Path(name + ".answer");
    const std::string ask =
        objectEdit ? "OBJ CREATE E POOL \"files\" SET FIELD \"F\" TO \"\";\n"
                     "LIST D = \"FRAME TITLE=" +
                         name +
                         "\", \"EDIT FIELD=F LABEL=File FILE\", \"BUTTON LABEL=Done EXIT "
                         "DEFAULT\";\n"
                         "OBJ EDIT E DIALOG D STATUS S;\nOBJ GET E FIELD \"F\" TO F;\n"
                   : "F = \"\";\nINPUT TITLE \"" + name +
                         "\";\nINPUT EDIT F \"File:\" FILE;\nINPUT NOW;\n";
    run.script =
        directory.Write(name + ".frk", ask + "LIST A = \"answered:\" & F;\nEXPORT A TO \"" +
                                           run.answer + "\";\nLOG \"answered\" SUCCESS;\n");
    return run;
}

// Waits until the window with the title has lost the keyboard focus; false when it keeps it
// for 60 s.
bool WaitForFocusToLeave(const VirtualScreen& screen, const std::string& title) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (screen.FocusedTitle() == title) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The first line of the file once it has been written; nothing when it is not within 60 s.
std::optional<std::string> WaitForAnswer(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (const std::vector<std::string> lines = ReadFileLines(path); !lines.empty()) {
            return lines[0];
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

// Two script windows whose runs each have a file chooser open, over their own dialog; one run
// is cancelled, and the other run's chooser is answered after it.
struct TwoChoosersCase {
    const char* name;
    // The first run asks with an OBJ EDIT window, not with INPUT.
    bool firstEditsAnObject;
    // The first run is cancelled, else the second.
    bool cancelFirst;
    // The other run's chooser takes a file, else it is escaped.
    bool acceptOther;
};

class FrelkWinTwoChoosers : public FrelkWinProgram,
                            public ::testing::WithParamInterface<TwoChoosersCase> {
protected:
    void OpenDialog(const ChoosingRun& run) {
        ASSERT_NO_FATAL_FAILURE(OpenScriptByKeys(*screen, *program, run.script));
        ASSERT_TRUE(screen->WaitForFocus(run.dialog)) << "focused: " << screen->FocusedTitle();
    }

    // Opens the chooser of the run's dialog, whose id the run keeps.
    void OpenChooser(ChoosingRun& run) {
        ASSERT_TRUE(screen->Focus(run.dialog));
        // From the file field to its "..." button.
        screen->Press({"Tab", "space"});
        ASSERT_TRUE(WaitForFocusToLeave(*screen, run.dialog));
        chooserTitle = screen->FocusedTitle();
        run.chooser = screen->FocusedWindow();
    }

    // Ctrl+Q in the script window of the run (n-th in the Window menu), and Yes.
    void Cancel(const ChoosingRun& run, const char* windowNumber) {
        ASSERT_TRUE(screen->Focus("FrelkWin"));
        screen->Press({"alt+w", windowNumber});
        screen->Press({"ctrl+q"});
        ASSERT_TRUE(screen->WaitForFocus(run.script)) << "focused: " << screen->FocusedTitle();
        screen->Press({"Return"});
    }

    // Types the path into the chooser of the run and takes it, as the user does.
    void Accept(const ChoosingRun& run, const std::string& path) {
        ASSERT_TRUE(screen->EnterPath(chooserTitle, run.chooser, path));
    }

    std::string chooserTitle;
};

// Whichever run is cancelled, its dialog and chooser close at once and the other run's chooser
// stays; what that chooser answers reaches its own run only, which goes on and writes it, and
// FrelkWin stays up through all of it. A chooser a cancel leaves behind is answered too, which
// must not reach any run.
TEST_P(FrelkWinTwoChoosers, ACancelClosesOnlyItsOwnRunsChooser) {
    const TwoChoosersCase& test = GetParam();
    profile.SetString("Options", "Fontname", "DejaVu Sans");
    profile.SetString("Options", "FontSize", "160");
    ChoosingRun first = WriteChoosingScript(directory, "First", test.firstEditsAnObject);
    ChoosingRun second = WriteChoosingScript(directory, "Second", false);
    const std::string chosen = directory.Write("chosen.txt", "chosen\n");
    const std::string leftOver = directory.Write("left-over.txt", "left over\n");
    ASSERT_NO_FATAL_FAILURE(StartFrelkWin());

    // Both dialogs are up before either chooser opens.
    ASSERT_NO_FATAL_FAILURE(OpenDialog(first));
    ASSERT_NO_FATAL_FAILURE(OpenDialog(second));
    ASSERT_NO_FATAL_FAILURE(OpenChooser(first));
    ASSERT_NO_FATAL_FAILURE(OpenChooser(second));
    ASSERT_NE(first.chooser, second.chooser);
    if (const std::optional<QImage> both = screen->Grab()) {
        SaveScreenshot(*both, (std::string("frelkwin-two-choosers-") + test.name + ".png").c_str());
    }

    ChoosingRun& cancelled = test.cancelFirst ? first : second;
    ChoosingRun& other = test.cancelFirst ? second : first;
    // The first script's window is second in the Window menu, after the empty one.
    ASSERT_NO_FATAL_FAILURE(Cancel(cancelled, test.cancelFirst ? "2" : "3"));
    const std::optional<QImage> ended = screen->WaitForScreen([&](const QImage& image) {
        return !CancelButtonIsLive(image) && !screen->Shows(cancelled.dialog);
    });
    ASSERT_TRUE(ended.has_value());
    SaveScreenshot(*ended,
                   (std::string("frelkwin-chooser-cancelled-") + test.name + ".png").c_str());
    EXPECT_FALSE(screen->ShowsWindow(chooserTitle, cancelled.chooser))
        << "the cancelled run's chooser stayed";
    EXPECT_TRUE(screen->ShowsWindow(chooserTitle, other.chooser))
        << "the other run's chooser was closed";
    EXPECT_TRUE(screen->Shows(other.dialog));
    if (screen->ShowsWindow(chooserTitle, cancelled.chooser)) {
        ASSERT_NO_FATAL_FAILURE(Accept(cancelled, leftOver));
    }

    if (test.acceptOther) {
        ASSERT_NO_FATAL_FAILURE(Accept(other, chosen));
    } else {
        ASSERT_TRUE(screen->FocusWindow(other.chooser));
        screen->Press({"Escape"});
    }
    ASSERT_TRUE(screen->WaitForScreen([&](const QImage&) {
        return !screen->ShowsWindow(chooserTitle, other.chooser);
    })) << "running: "
        << program->IsRunning();
    // Back in its dialog, Enter takes its default button.
    ASSERT_TRUE(screen->Focus(other.dialog)) << "running: " << program->IsRunning();
    screen->Press({"Return"});
    const std::optional<std::string> answer = WaitForAnswer(other.answer);
    ASSERT_TRUE(answer.has_value()) << "running: " << program->IsRunning();
    EXPECT_EQ(*answer, "answered:" + (test.acceptOther ? chosen : ""));
    EXPECT_FALSE(std::filesystem::exists(cancelled.answer));
    EXPECT_TRUE(program->IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Orders, FrelkWinTwoChoosers,
    ::testing::Values(TwoChoosersCase{"input-first-cancelled", false, true, false},
                      TwoChoosersCase{"editor-first-cancelled", true, true, true},
                      TwoChoosersCase{"input-second-cancelled", false, false, true},
                      TwoChoosersCase{"editor-second-cancelled", true, false, false}),
    [](const ::testing::TestParamInfo<TwoChoosersCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// One console event ends FrelkWin as its users expect of a desktop program: a run that waits in
// a message box ends as on a cancel, without a question, its log file closed with the cancel's
// and the end's lines, and then the program ends, as a program that the signal ended.
class FrelkWinConsoleEvent : public ::testing::TestWithParam<ConsoleEvent> {};

TEST_P(FrelkWinConsoleEvent, EndsTheProgramWithItsRunWaitingInAMessageBox) {
    TemporaryRegistry registry;
    TempDirectory directory;
    RegistryProfileStore profile{CFrelkWinApp::kProfileKey};
    const std::string log = directory.Path("run.log");
    profile.SetString("Options", "NoExecute", "0");
    profile.SetString("Options", "EnableLogging", "1");
    profile.SetString("Options", "LogFilename", log.c_str());
    const std::string script = WriteScriptWaitingInABox(directory);
    const OffscreenProgramEnvironment environment(FRELK_X11_LEAK_SUPPRESSIONS);
    StartedProgram program({FRELK_WIN_PROGRAM, script}, environment.Get());
    ExpectTheSignalEndsTheRunInItsBox(program, directory, log, GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(Events, FrelkWinConsoleEvent, ::testing::ValuesIn(kConsoleEvents),
                         ParamName());

// A console event while the script editor of F3 is open ends FrelkWin at once, as a program that
// the signal ended, without waiting for the editor, which goes on.
class FrelkWinEditorOpen : public ::testing::TestWithParam<ConsoleEvent> {};

TEST_P(FrelkWinEditorOpen, AConsoleEventEndsTheProgramAtOnce) {
    if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TemporaryRegistry registry;
    TempDirectory directory;
    RegistryProfileStore profile{CFrelkWinApp::kProfileKey};
    const std::string editorProcess = directory.Path("editor.pid");
    const std::string editor = directory.Write(
        "editor.sh", "#!/bin/sh\necho $$ > " + editorProcess + "\nexec sleep 600\n");
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    profile.SetString("Options", "Editor", editor.c_str());
    const std::string script = directory.Write("edited.frk", "LOG \"edited\";\n");
    VirtualScreen screen(directory, FRELK_X11_LEAK_SUPPRESSIONS);
    ASSERT_TRUE(screen.IsUp()) << "Xvfb gave no display";
    const std::unique_ptr<StartedProgram> program = screen.Start({FRELK_WIN_PROGRAM, script});
    // F3 reaches the script's window only once it is up and drawn, which a loaded machine may
    // take long for: it is pressed again every few seconds until the editor runs. A press while
    // the editor is open waits, as all input does, until the editor has ended.
    ASSERT_TRUE(screen.WaitForScreen([](const QImage&) { return true; }));
    bool editorUp = false;
    for (int press = 0; press < 30 && !editorUp; ++press) {
        ASSERT_TRUE(screen.Focus("FrelkWin"));
        screen.Press({"F3"});
        editorUp = WaitForFileText(editorProcess, "\n", std::chrono::seconds(3));
    }
    ASSERT_TRUE(editorUp) << "the editor did not start";
    const pid_t editing = std::stoi(ReadFileBytes(editorProcess));

    const std::optional<int> exitCode =
        EndBySignal(*program, GetParam().signal, kSignalEndsAHostWithin);
    const bool editorStaysUp = kill(editing, 0) == 0;
    kill(editing, SIGKILL);
    ASSERT_TRUE(exitCode.has_value()) << "the program waited for its editor";
    EXPECT_EQ(*exitCode, 128 + GetParam().signal);
    EXPECT_TRUE(editorStaysUp);
}

INSTANTIATE_TEST_SUITE_P(Events, FrelkWinEditorOpen,
                         ::testing::Values(ConsoleEvent{"SIGTERM", SIGTERM},
                                           ConsoleEvent{"SIGHUP", SIGHUP}),
                         ParamName());

// The X server ends while a run is up, in a message box or in a loop that shows nothing: FrelkWin
// ends as on a console event, the run cancelled and its log closed with the cancel's and the
// end's lines, with exit 1 and the reason, never held by the window toolkit.
class FrelkWinDisplayLoss : public ::testing::TestWithParam<RunUp> {};

TEST_P(FrelkWinDisplayLoss, EndsTheProgramWithItsRunsLines) {
    if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TemporaryRegistry registry;
    TempDirectory directory;
    RegistryProfileStore profile{CFrelkWinApp::kProfileKey};
    const std::string log = directory.Path("run.log");
    profile.SetString("Options", "NoExecute", "0");
    profile.SetString("Options", "EnableLogging", "1");
    profile.SetString("Options", "LogFilename", log.c_str());
    const std::string script = GetParam().write(directory);
    VirtualScreen screen(directory, FRELK_X11_LEAK_SUPPRESSIONS);
    ASSERT_TRUE(screen.IsUp()) << "Xvfb gave no display";
    const std::string errors = directory.Path("errors");
    const std::unique_ptr<StartedProgram> program =
        screen.Start({FRELK_WIN_PROGRAM, script}, errors);
    ExpectALostDisplayEndsTheRun(screen, *program, GetParam(), directory, log, errors, "FrelkWin");
}

INSTANTIATE_TEST_SUITE_P(Runs, FrelkWinDisplayLoss, ::testing::ValuesIn(kRunsUp), ParamName());

// Registration needs no display and opens no window.
TEST(FrelkWinRegistration, RegistersAndUnregistersAsALocalServer) {
    TemporaryRegistry registry;
    TempDirectory directory;
    const std::string identifierKey = "HKEY_CLASSES_ROOT\\AppID\\" + FrelkWinAppIdText();
    const auto registered = [&] {
        try {
            RegistryAccess::OpenKey(identifierKey.c_str(), true);
            return true;
        } catch (const RegistryAccessException&) {
            return false;
        }
    };
    EXPECT_EQ(RunProgram(directory, FRELK_WIN_PROGRAM, {"FrelkWin", "/REGSERVER"}).exitCode, 0);
    EXPECT_TRUE(registered());
    EXPECT_EQ(RunProgram(directory, FRELK_WIN_PROGRAM, {"FrelkWin", "-unregserver"}).exitCode, 0);
    EXPECT_FALSE(registered());
}

}  // namespace
