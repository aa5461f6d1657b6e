// The TREE statements run as scripts in windows mode, their windows worked on the offscreen
// platform.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "engine/InterpreterCoreScript.h"
#include "gui/ScriptedObserver.h"

using platform::GuiClick;
using platform::GuiMenuProbe;
using platform::GuiWindowProbe;

namespace {

class TreeStatementsTest : public ::testing::Test {
protected:
    ScriptedObserver observer;
    InterpreterCoreScript script;
};

// Each procedure appends its mark to R.
constexpr const char* kProcedures =
    "PROC P1: R = R & \"|1\" & V; RETURN;"
    "PROC P2: R = R & \"|2\"; RETURN;"
    "PROC P3: R = R & \"|3\"; RETURN;"
    "PROC P4: R = R & \"|4\"; RETURN;"
    "PROC CLEARING: R = R & \"|clear\"; TREE \"t\" CLEAR; RETURN;";

std::string WithProcedures(const std::string& body) {
    return "CONSOLEMODE FALSE; R = \"\"; V = \"\";" + body + kProcedures;
}

}  // namespace

// Names that differ in case and blanks name one tree; a click on an entry with a procedure
// closes the window, sets the entry's variables and calls the procedure once.
TEST_F(TreeStatementsTest, AClickSetsTheVariablesAndCallsTheProcedureWithoutReopening) {
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ShowsText("Places"));
        EXPECT_TRUE(window.ShowsText("World"));
        EXPECT_TRUE(window.ShowsText("Asia"));
        // The window is made for a tree 100 pixels high, with 5 above and 10 below.
        EXPECT_EQ(window.ClientHeight(), 115);
        EXPECT_TRUE(window.SaveScreenshot(ScriptedObserver::ScreenshotPath("tree").c_str()));
        EXPECT_TRUE(window.ClickItem("Paris", GuiClick::Left));
    });
    const std::string body =
        "X = \"at add\";"
        "TREE \" t \" TITLE \"Places\";"
        "TREE \"T\" ADD \"World\";"
        "TREE \"t\" ADD \"Europe\" LEVEL 1 OPEN BOLD;"
        "TREE \"t\" ADD \"Paris\" LEVEL 2 CLICK P1 SET V = X;"
        "TREE \"t\" ADD \"Asia\" LEVEL 1 CLICK P2;"
        "X = \"later\";"
        "TREE \"t \" SHOW; R = R & \"|end\";";
    ASSERT_EQ(script.Run(WithProcedures(body).c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("R").GetText(), "|1at add|end");
    EXPECT_EQ(observer.windowsShown, 1);
}

// A recursive entry passes its click to the entries below it, down to the next entry of its
// level; entries without a click procedure are skipped.
TEST_F(TreeStatementsTest, ARecursiveEntryQueuesTheProceduresOfTheEntriesBelowIt) {
    observer.OnWindow([](GuiWindowProbe& window) { window.ClickItem("group", GuiClick::Left); });
    const std::string body =
        "TREE \"t\" ADD \"root\";"
        "TREE \"t\" ADD \"group\" LEVEL 1 RECURSIVE CLICK P1;"
        "TREE \"t\" ADD \"a\" LEVEL 2 CLICK P2;"
        "TREE \"t\" ADD \"b\" LEVEL 2;"
        "TREE \"t\" ADD \"c\" LEVEL 3 CLICK P3 RECURSIVE;"
        "TREE \"t\" ADD \"sibling\" LEVEL 1 CLICK P4;"
        "TREE \"t\" SHOW;";
    ASSERT_EQ(script.Run(WithProcedures(body).c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("R").GetText(), "|1|2|3");
    EXPECT_EQ(observer.windowsShown, 1);
}

// CLEAR forgets the entries and the title: the window shows only what came after it, titled
// with the tree's name in capitals.
TEST_F(TreeStatementsTest, ClearForgetsTheEntriesAndTheTitle) {
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ShowsText("after"));
        EXPECT_FALSE(window.ShowsText("before"));
        EXPECT_FALSE(window.ShowsText("below"));
        EXPECT_FALSE(window.ShowsText("Old title"));
        EXPECT_TRUE(window.ShowsText("T"));
        window.Close();
    });
    const std::string body =
        "TREE \"t\" TITLE \"Old title\";"
        "TREE \"t\" ADD \"before\";"
        "TREE \"t\" ADD \"below\" LEVEL 1;"
        "TREE \"t\" CLEAR;"
        "TREE \"t\" ADD \"after\";"
        "TREE \"t\" SHOW;";
    ASSERT_EQ(script.Run(WithProcedures(body).c_str()), 0) << script.message.GetText();
    EXPECT_EQ(observer.windowsShown, 1);
}

// A procedure that clears its tree while events of the tree are queued: they are dropped.
TEST_F(TreeStatementsTest, ClearingTheTreeDropsItsQueuedEvents) {
    observer.OnWindow([](GuiWindowProbe& window) { window.ClickItem("group", GuiClick::Left); });
    const std::string body =
        "TREE \"t\" ADD \"group\" RECURSIVE CLICK CLEARING;"
        "TREE \"t\" ADD \"a\" LEVEL 1 CLICK P2;"
        "TREE \"t\" ADD \"b\" LEVEL 1 CLICK P3;"
        "TREE \"t\" SHOW; R = R & \"|end\";";
    ASSERT_EQ(script.Run(WithProcedures(body).c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("R").GetText(), "|clear|end");
}

TEST_F(TreeStatementsTest, AClickNameThatIsNoProcedureStopsTheProgram) {
    observer.OnWindow([](GuiWindowProbe& window) { window.ClickItem("x", GuiClick::Left); });
    EXPECT_EQ(
        script.Run(WithProcedures("TREE \"t\" ADD \"x\" CLICK NOPROC; TREE \"t\" SHOW;").c_str()),
        1);
    EXPECT_STREQ(script.message.GetText(), "Undefined procedure name in TREE statement: NOPROC");
}

// A right click without RCLICK items shows no menu; a dismissed menu leaves the window open, the
// user's again; a chosen caption, the last or the first, calls its procedure.
TEST_F(TreeStatementsTest, TheRightClickMenuCallsTheProcedureOfTheChosenCaption) {
    observer.OnWindow([this](GuiWindowProbe& window) {
        window.ClickItem("plain", GuiClick::Right);
        EXPECT_EQ(observer.menusShown, 0);
        window.ClickItem("file", GuiClick::Right);
    });
    observer.OnMenu([](GuiMenuProbe& menu) { menu.Dismiss(); });
    observer.OnWindow([](GuiWindowProbe& window) { window.ClickItem("file", GuiClick::Right); });
    observer.OnMenu([](GuiMenuProbe& menu) { EXPECT_TRUE(menu.Choose("Delete")); });
    observer.OnWindow([](GuiWindowProbe& window) { window.ClickItem("file", GuiClick::Right); });
    observer.OnMenu([](GuiMenuProbe& menu) { EXPECT_TRUE(menu.Choose("Open")); });
    const std::string body =
        "TREE \"t\" ADD \"plain\";"
        "TREE \"t\" ADD \"file\" RCLICK P1 AS \"Open\", P2 AS \"Delete\" SET V = \"v\";"
        "TREE \"t\" SHOW; TREE \"t\" SHOW;";
    ASSERT_EQ(script.Run(WithProcedures(body).c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("R").GetText(), "|2|1v");
    EXPECT_EQ(script.Variable("V").GetText(), "v");
    EXPECT_EQ(observer.menusShown, 3);
}

// A right click opens the menu only: the entry's click procedure waits for a left click. A
// window that ends closes its menu, which is then told of to no one.
TEST_F(TreeStatementsTest, ARightClickIsNoClick) {
    observer.OnWindow(
        [](GuiWindowProbe& window) { EXPECT_TRUE(window.ClickItem("x", GuiClick::Right)); });
    observer.OnMenu([](GuiMenuProbe& menu) { menu.Dismiss(); });
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ClickItem("x", GuiClick::Right));
        window.Close();
    });
    ASSERT_EQ(script.Run(WithProcedures("TREE \"t\" ADD \"x\" CLICK P1 RCLICK P2 AS \"Menu\";"
                                        "TREE \"t\" SHOW;")
                             .c_str()),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Variable("R").GetText(), "");
    EXPECT_EQ(observer.menusShown, 1);
}

// The SET and RCLICK clauses of an ADD belong to its own entry: the next entry has no menu and
// sets nothing when clicked.
TEST_F(TreeStatementsTest, TheSetAndRightClickClausesBelongToTheirOwnEntry) {
    observer.OnWindow([this](GuiWindowProbe& window) {
        window.ClickItem("second", GuiClick::Right);
        EXPECT_EQ(observer.menusShown, 0);
        EXPECT_TRUE(window.ClickItem("second", GuiClick::Left));
    });
    const std::string body =
        "V = \"before\";"
        "TREE \"t\" ADD \"first\" CLICK P2 RCLICK P3 AS \"Menu\" SET V = \"first\";"
        "TREE \"t\" ADD \"second\" CLICK P1;"
        "TREE \"t\" SHOW;";
    ASSERT_EQ(script.Run(WithProcedures(body).c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("R").GetText(), "|1before");
}

// An entry with only a double-click procedure stays open on the first click.
TEST_F(TreeStatementsTest, ADoubleClickProcedureWaitsForTheDoubleClick) {
    for (int run = 0; run < 2; ++run) {
        observer.OnWindow([](GuiWindowProbe& window) { window.ClickItem("x", GuiClick::Double); });
    }
    ASSERT_EQ(
        script.Run(
            WithProcedures("TREE \"t\" ADD \"x\" DBLCLICK P3 CLICK P4; TREE \"t\" SHOW;").c_str()),
        0);
    // The first click of the double click already closes the window with P4.
    EXPECT_EQ(script.Variable("R").GetText(), "|4");
    ASSERT_EQ(
        script.Run(WithProcedures("TREE \"t\" ADD \"x\" DBLCLICK P3; TREE \"t\" SHOW;").c_str()),
        0);
    EXPECT_EQ(script.Variable("R").GetText(), "|3");
}

// Closing the window picks nothing; outside windows mode nothing is shown at all. A tree never
// used shows an empty window titled with its trimmed, upper-cased name.
TEST_F(TreeStatementsTest, TheCloseBoxAndConsoleModeCallNothing) {
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ShowsText("NEW"));
        window.Close();
    });
    ASSERT_EQ(script.Run(WithProcedures("TREE \" new \" SHOW; TREE \"t\" ADD \"x\" CLICK P1;"
                                        "TREE \"t\" SHOW;")
                             .c_str()),
              0);
    EXPECT_EQ(script.Variable("R").GetText(), "");
    EXPECT_EQ(observer.windowsShown, 2);
    ASSERT_EQ(script.Run("R = \"\"; TREE \"t\" ADD \"x\" CLICK P; TREE \"t\" SHOW;"
                         "PROC P: R = \"p\"; RETURN;"),
              0);
    EXPECT_EQ(script.Variable("R").GetText(), "");
    EXPECT_EQ(observer.windowsShown, 2);
}

// A stop of the program while a window is shown closes it (no user needs to), the script's
// wait ends and the run stops with the stop's reason; a message box, an editor and a menu close
// too, and a box that the stopped statement goes on to show does not open.
TEST_F(TreeStatementsTest, AStopClosesWhatIsShownAndEndsTheRun) {
    struct Case {
        const char* name;
        std::string body;
        // The stop comes while the menu of a right click on "x" is shown.
        bool fromMenu = false;
    };
    const Case cases[] = {
        {"tree", "TREE \"t\" ADD \"x\" CLICK P1; TREE \"t\" SHOW; R = \"after\";"},
        {"message box",
         "LIST T = \"+++POPUP shown\", \"+++POPUP not shown\"; MASK \"m\" SOURCE VAR T;"
         "MASK \"m\" GENERATE VAR M;"
         "R = \"after\";"},
        {"object editor",
         "OBJ CREATE O POOL \"P\"; D = \"FRAME\"; D(2) = \"BUTTON LABEL=Done EXIT\";"
         "OBJ EDIT O DIALOG D; R = \"after\";"},
        {"menu", "TREE \"t\" ADD \"x\" RCLICK P1 AS \"Open\"; TREE \"t\" SHOW; R = \"after\";",
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A window that stays open fails the test in seconds instead of hanging it.
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return ended; })) {
                std::fprintf(stderr, "the stop left the window of the %s open\n", test.name);
                std::_Exit(1);
            }
        });
        const auto stop = [this] { script.RunLanguage().StopProgram(1, "*CONSOLE INTERRUPT*"); };
        if (test.fromMenu) {
            observer.OnWindow(
                [](GuiWindowProbe& window) { window.ClickItem("x", GuiClick::Right); });
            observer.OnMenu([stop](GuiMenuProbe&) { stop(); });
        } else {
            observer.OnWindow([stop](GuiWindowProbe&) { stop(); });
        }
        const int shownBefore = observer.windowsShown;
        EXPECT_EQ(script.Run(WithProcedures(test.body).c_str()), 1);
        EXPECT_EQ(observer.windowsShown, shownBefore + 1);
        {
            std::lock_guard lock(mutex);
            ended = true;
        }
        changed.notify_all();
        watchdog.join();
        EXPECT_NE(std::string(script.message.GetText()).find("*CONSOLE INTERRUPT*"),
                  std::string::npos)
            << script.message.GetText();
        EXPECT_EQ(script.Variable("R").GetText(), "");
    }
}
