// CLIPBOARD on the offscreen platform's clipboard, the POPUP message box of MASK templates, and
// what a run without a display, or without any window, does to the process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/InterpreterCoreScript.h"
#include "gui/ScriptedObserver.h"
#include "platform/gui/GuiShowOwner.h"
#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

using platform::GuiMessageIcon;
using platform::GuiWindowProbe;

TEST(ClipboardTest, WrittenLinesReadBackWithTheirEmptyLines) {
    ScriptedObserver observer;
    InterpreterCoreScript script;
    ASSERT_EQ(script.Run("LIST L = \"a\", \"\", \"b\"; CLIPBOARD WRITE LIST(L);"
                         "CLIPBOARD READ R; CLIPBOARD WRITE \"one\"; CLIPBOARD READ S;"
                         "CLIPBOARD CLEAR; T = \"x\"; CLIPBOARD READ T;"
                         "CLIPBOARD WRITE \"kept\"; CLIPBOARD WRITE LIST(T); CLIPBOARD READ K;"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("R"), "a||b");
    EXPECT_EQ(script.Lines("S"), "one");
    EXPECT_EQ(script.Variable("T").GetLineCount(), 0);
    // A variable without lines adds no text, and the clipboard keeps what it held.
    EXPECT_EQ(script.Lines("K"), "kept");
}

// CR LF is one line end, any other CR or LF one each; the end of the text ends the last line.
TEST(ClipboardTest, ReadingSplitsAtEveryLineEnd) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    struct Case {
        std::string text;
        const char* lines;
    };
    const Case cases[] = {
        {"A\r\n\r\nB", "A||B"}, {"A\n\nB", "A||B"}, {"A\r\rB", "A||B"},
        {"A\n\rB", "A||B"},     {"A\r\n", "A"},     {"\nA", "|A"},
    };
    const platform::GuiShowOwner owner;
    for (const Case& test : cases) {
        observer.host->WriteClipboard(owner, test.text.data(), test.text.size());
        InterpreterCoreScript script;
        ASSERT_EQ(script.Run("CLIPBOARD READ R;"), 0);
        EXPECT_EQ(script.Lines("R"), test.lines);
    }
}

// A POPUP line shows a message box with the trimmed text, and the template run waits for it.
TEST(MaskPopupTest, PopupShowsAMessageBoxThatTheRunWaitsFor) {
    ScriptedObserver observer;
    InterpreterCoreScript script;
    bool generatedBeforeClose = true;
    observer.OnWindow([&](GuiWindowProbe& box) {
        EXPECT_TRUE(box.ShowsText("Saved the file"));
        EXPECT_TRUE(box.SaveScreenshot(ScriptedObserver::ScreenshotPath("popup").c_str()));
        generatedBeforeClose = false;
        EXPECT_TRUE(box.ClickButton("OK"));
    });
    ASSERT_EQ(script.Run("CONSOLEMODE FALSE; LIST T = \"+++POPUP  Saved the file \", \"body\";"
                         "MASK \"m\" SOURCE VAR T; MASK \"m\" GENERATE VAR R; X = \"after\";"),
              0)
        << script.message.GetText();
    EXPECT_FALSE(generatedBeforeClose);
    EXPECT_EQ(observer.windowsShown, 1);
    EXPECT_EQ(script.Lines("R"), "body");
}

// LOG POPUP shows the line in a message box captioned "Frelk message" and waits for it, then
// writes the line; in console mode it writes the line alone.
TEST(LogPopupTest, ShowsTheLineInAMessageBoxInWindowsModeOnly) {
    ScriptedObserver observer;
    InterpreterCoreScript script;
    bool closed = false;
    observer.OnWindow([&](GuiWindowProbe& box) {
        EXPECT_TRUE(box.ShowsText("Frelk message"));
        EXPECT_TRUE(box.ShowsText("Copied 3 files"));
        EXPECT_TRUE(box.SaveScreenshot(ScriptedObserver::ScreenshotPath("log-popup").c_str()));
        closed = true;
        EXPECT_TRUE(box.ClickButton("OK"));
    });
    ASSERT_EQ(script.Run("CONSOLEMODE FALSE; LOG \"Copied 3 files\" NOTE POPUP; X = 1;"), 0)
        << script.message.GetText();
    EXPECT_TRUE(closed);
    EXPECT_EQ(observer.windowsShown, 1);
    ASSERT_EQ(script.Run("CONSOLEMODE TRUE; LOG \"quiet\" POPUP;"), 0);
    EXPECT_EQ(observer.windowsShown, 1);
}

// The box's icon follows the line's type: a note warns, an error is an error, others inform.
TEST(LogPopupTest, TheIconFollowsTheLineType) {
    ScriptedObserver observer;
    InterpreterCoreScript script;
    struct Case {
        const char* type;
        GuiMessageIcon icon;
    };
    const Case cases[] = {{"NOTE", GuiMessageIcon::Exclamation},
                          {"ERROR", GuiMessageIcon::Error},
                          {"SUCCESS", GuiMessageIcon::Information},
                          {"", GuiMessageIcon::Information}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.type);
        bool isBox = false;
        GuiMessageIcon icon = GuiMessageIcon::Information;
        observer.OnWindow([&](GuiWindowProbe& box) {
            isBox = box.GetMessageIcon(icon);
            box.Close();
        });
        const std::string body =
            std::string("CONSOLEMODE FALSE; LOG \"line\" ") + test.type + " POPUP;";
        ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
        EXPECT_TRUE(isBox);
        EXPECT_EQ(icon, test.icon);
    }
}

namespace {

// Runs the console runner on the script with the environment as it is.
ProgramRun RunScript(const TempDirectory& directory, const std::string& text,
                     const char* name = "run.frk", const std::vector<std::string>& options = {}) {
    const std::string file = directory.Path(name);
    std::ofstream(file) << text;
    std::vector<std::string> arguments{"Frelk", "-q"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("@" + file);
    return RunProgram(directory, FRELK_PROGRAM, arguments);
}

// Sets or removes an environment variable for the life of the object.
class ChangedVariable {
public:
    ChangedVariable(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        hadValue = old != nullptr;
        oldValue = hadValue ? old : "";
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ChangedVariable() { hadValue ? setenv(name, oldValue.c_str(), 1) : unsetenv(name); }

private:
    const char* name;
    bool hadValue;
    std::string oldValue;
};

}  // namespace

// Without a display, or with one that cannot be reached (a DISPLAY that no X server serves, as
// an old one after ssh is), a window statement stops the script with the reason, also in the
// run's log file, and LOG POPUP writes its line alone; nothing ends the process.
TEST(GuiHostTest, WithoutADisplayAWindowStatementStopsTheScriptWithAMessage) {
    const TempDirectory directory;
    const struct {
        const char* platform;
        const char* display;
        std::string reason;
    } cases[] = {
        {nullptr, nullptr, "no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set)"},
        {nullptr, ":64999", "no display (cannot connect to the X display \":64999\")"},
        {"xcb", ":64999", "no display (cannot connect to the X display \":64999\")"},
        // A platform that cannot start: the toolkit's own reason, never its abort.
        {"nowhere", nullptr, "no display (This application failed to start"},
    };
    const std::string log = directory.Path("run.log");
    for (const auto& test : cases) {
        const ChangedVariable platform("QT_QPA_PLATFORM", test.platform);
        const ChangedVariable display("DISPLAY", test.display);
        const ChangedVariable wayland("WAYLAND_DISPLAY", nullptr);
        const std::string told = "PROGRAM INTERRUPTED: Cannot show windows: " + test.reason;
        for (const char* statement : {"TREE \"t\" SHOW;", "CLIPBOARD READ R;"}) {
            std::remove(log.c_str());
            const ProgramRun run = RunScript(
                directory, std::string("CONSOLEMODE FALSE;") + statement, "run.frk", {"+" + log});
            EXPECT_EQ(run.exitCode, 1) << statement << run.out << run.err;
            EXPECT_NE(run.out.find(told), std::string::npos) << run.out << run.err;
            const std::string logged = ReadFileBytes(log);
            EXPECT_NE(logged.find(told), std::string::npos) << logged;
        }
        const ProgramRun popup =
            RunScript(directory, "CONSOLEMODE FALSE; LOG \"shown alone\" POPUP;");
        EXPECT_EQ(popup.exitCode, 0) << popup.out << popup.err;
        EXPECT_NE(popup.out.find("shown alone"), std::string::npos) << popup.out;
    }
}

// The dialogs of INPUT NOW and OBJ EDIT count as cancelled where no window can be shown, and
// the run is told why.
TEST(GuiHostTest, WithoutADisplayTheEditorsDialogsSayWhyAndCountAsCancelled) {
    const TempDirectory directory;
    const ChangedVariable platform("QT_QPA_PLATFORM", nullptr);
    const ChangedVariable display("DISPLAY", nullptr);
    const ChangedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const ProgramRun run =
        RunScript(directory,
                  "CONSOLEMODE FALSE; A = \"x\"; INPUT EDIT A \"Name\";"
                  "INPUT CANCEL C; INPUT NOW; LOG \"INPUT cancelled \" & C;"
                  "OBJ CREATE O POOL \"p\"; LIST L = \"FRAME TITLE=Person NAME=MAIN\";"
                  "OBJ EDIT O DIALOG L STATUS S; LOG \"EDIT \" & S;");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string told = "Cannot create Object Editor window: Cannot show windows: no display";
    const size_t first = run.out.find(told);
    ASSERT_NE(first, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(told, first + told.size()), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("INPUT cancelled TRUE"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("EDIT CANCEL"), std::string::npos) << run.out;
}

// The loader reports every library it maps; Qt's appear only once a script uses the clipboard.
TEST(GuiHostTest, OnlyARunThatUsesWindowsLoadsQt) {
    const TempDirectory directory;
    const ChangedVariable platform("QT_QPA_PLATFORM", "offscreen");
    const ChangedVariable debug("LD_DEBUG", "libs");
    const ProgramRun empty = RunScript(directory, "");
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.err.find("libQt6"), std::string::npos);
    EXPECT_EQ(empty.err.find("libFrelkGui"), std::string::npos);
    const ProgramRun tree =
        RunScript(directory, "LOG \"x\" POPUP; TREE \"t\" ADD \"x\"; TREE \"t\" SHOW;");
    EXPECT_EQ(tree.exitCode, 0) << tree.err;
    EXPECT_EQ(tree.err.find("libQt6"), std::string::npos);
    const ProgramRun clipboard = RunScript(directory, "CLIPBOARD WRITE \"x\";");
    EXPECT_EQ(clipboard.exitCode, 0) << clipboard.err;
    EXPECT_NE(clipboard.err.find("libQt6Widgets"), std::string::npos);
}
