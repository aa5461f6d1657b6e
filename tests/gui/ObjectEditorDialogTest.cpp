// OBJ EDIT and the INPUT dialog run as scripts in windows mode, their windows worked on the
// offscreen platform.
#include <gtest/gtest.h>

#include "engine/InterpreterCoreScript.h"
#include "gui/ScriptedObserver.h"
#include "support/TempDirectory.h"

using platform::GuiWindowProbe;

namespace {

class ObjectEditorDialogTest : public ::testing::Test {
protected:
    ScriptedObserver observer;
    InterpreterCoreScript script;
};

// An object with the fields NAME and STATE and the definition D of two frames.
constexpr const char* kObjectAndDefinition =
    "CONSOLEMODE FALSE;"
    "OBJ CREATE O POOL \"P\" SET FIELD \"NAME\" TO \"Smith\";"
    "OBJ SET O FIELD \"STATE\" TO \"A\";"
    "D = \"FRAME TITLE=Person NAME=MAIN\";"
    "D(2) = \"TEXT LABEL=\" & Q & \"Edit the person, then press Done.\" & Q;"
    "D(3) = \"EDIT FIELD=NAME LABEL=Name\";"
    "D(4) = \"SELECT FIELD=STATE LABEL=State LABELLED VALUES=\" & Q & \"A|Active| I|Inactive|\" & "
    "Q;"
    "D(5) = \"FLAG FIELD=VIP LABEL=Important\";"
    "D(6) = \"BUTTON LABEL=More GOTO FRAME=MORE OBJ=CURRENT PARM=more\";"
    "D(7) = \"BUTTON LABEL=Done EXIT DEFAULT NONEMPTY=NAME PARM=done\";"
    "D(8) = \"FRAME TITLE=More NAME=MORE\";"
    "D(9) = \"EDIT FIELD=NOTES LABEL=Notes MULTILINE HEIGHT=30\";"
    "D(10) = \"BUTTON LABEL=Back RETURN\";";

std::string Script(const std::string& body) {
    return std::string("Q = CHR(34);") + kObjectAndDefinition + body;
}

}  // namespace

TEST_F(ObjectEditorDialogTest, TheEditorShowsFramesMovesBetweenThemAndStoresTheFields) {
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ShowsText("Person"));
        EXPECT_TRUE(window.SaveScreenshot(ScriptedObserver::ScreenshotPath("editor").c_str()));
        EXPECT_TRUE(window.TypeText(0, "Jones"));
        EXPECT_TRUE(window.SelectItem(1, "Inactive"));
        EXPECT_TRUE(window.ClickButton("Important"));
        EXPECT_TRUE(window.ClickButton("More"));
    });
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ShowsText("More"));
        EXPECT_TRUE(window.TypeText(0, "first\nsecond"));
        EXPECT_TRUE(window.ClickButton("Back"));
    });
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ShowsText("Person"));
        EXPECT_TRUE(window.ClickButton("Done"));
    });
    const std::string body =
        "OBJ EDIT O DIALOG D STATUS S PARM R LASTFRAME F LASTOBJ L STACK K;"
        "OBJ GET O FIELD \"NAME\" TO N; OBJ GET O FIELD \"STATE\" TO T;"
        "OBJ GET O FIELD \"VIP\" TO V; OBJ GET O FIELD \"NOTES\" TO M;";
    ASSERT_EQ(script.Run(Script(body).c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("S").GetText(), "OK");
    EXPECT_EQ(script.Variable("R").GetText(), "done");
    EXPECT_EQ(script.Variable("F").GetText(), "MAIN");
    EXPECT_EQ(script.Variable("L").GetText(), script.Variable("O").GetText());
    EXPECT_EQ(script.Variable("N").GetText(), "Jones");
    EXPECT_EQ(script.Variable("T").GetText(), "I");
    EXPECT_EQ(script.Variable("V").GetText(), "TRUE");
    EXPECT_EQ(script.Variable("M").GetLineCount(), 2);
    EXPECT_EQ(observer.windowsShown, 3);
}

TEST_F(ObjectEditorDialogTest, TheCloseBoxCancelsAndFailuresShowNoWindow) {
    observer.OnWindow([](GuiWindowProbe& window) { window.Close(); });
    const std::string body =
        "OBJ EDIT O DIALOG D STATUS S PARM R;"
        "OBJ EDIT 99999 DIALOG D STATUS S2;"
        "OBJ EDIT O DIALOG D STATUS S3 FRAME \"Nowhere\";"
        "E = \"TEXT LABEL=Hello\"; OBJ EDIT O DIALOG E STATUS S4;"
        "OBJ EDIT O DIALOG E;";
    ASSERT_EQ(script.Run(Script(body).c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("S").GetText(), "CANCEL");
    EXPECT_EQ(script.Variable("R").GetText(), "");
    EXPECT_EQ(script.Variable("S2").GetText(), "Edited object does not exist");
    EXPECT_EQ(script.Variable("S3").GetText(),
              "Start frame 'Nowhere' not found in dialog definitions");
    EXPECT_EQ(script.Variable("S4").GetText(),
              "Object dialog definition error: Missing FRAME command (in line 1: TEXT "
              "LABEL=Hello)");
    EXPECT_EQ(observer.windowsShown, 1);
}

TEST_F(ObjectEditorDialogTest, TheInputDialogStoresTheValuesOnOK) {
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ShowsText("Settings"));
        EXPECT_TRUE(window.SaveScreenshot(ScriptedObserver::ScreenshotPath("input").c_str()));
        EXPECT_TRUE(window.TypeText(0, "Jones"));
        EXPECT_TRUE(window.TypeText(1, "12"));
        EXPECT_TRUE(window.ClickButton("Verbose"));
        EXPECT_TRUE(window.SelectItem(3, "blue"));
        EXPECT_TRUE(window.ClickButton("OK"));
    });
    const std::string body =
        "CONSOLEMODE FALSE; N = \"Smith\"; C = \"\"; V = \"no\";"
        "L = \"red\"; L(2) = \"green\"; L(3) = \"blue\"; P = \"green\";"
        "INPUT TITLE \"Settings\"; INPUT HELP \"Give the name and the count.\";"
        "INPUT CANCEL X; INPUT TEXT \"Who runs the next batch?\";"
        "INPUT EDIT N \"Name:\"; INPUT EDIT C \"Count\" NUMBER;"
        "INPUT FLAG V \"Verbose\"; INPUT SELECT P \"Colour\" FROM L;"
        "INPUT NOW;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("N").GetText(), "Jones");
    EXPECT_EQ(script.Variable("C").GetText(), "12");
    EXPECT_EQ(script.Variable("V").GetText(), "TRUE");
    EXPECT_EQ(script.Variable("P").GetText(), "blue");
    EXPECT_EQ(script.Variable("X").GetText(), "FALSE");
}

TEST_F(ObjectEditorDialogTest, CancelWithoutACancelVariableStopsTheProgram) {
    observer.OnWindow([](GuiWindowProbe& window) { EXPECT_TRUE(window.ClickButton("Cancel")); });
    const std::string body =
        "CONSOLEMODE FALSE; N = \"\"; INPUT EDIT N \"Name\"; INPUT NOW; LOG \"never\";";
    EXPECT_EQ(script.Run(body.c_str()), 1);
    EXPECT_STREQ(script.message.GetText(), "Program cancelled by user");
}

TEST_F(ObjectEditorDialogTest, AVariableReadBeforeItWasSetIsAskedForInTheDialog) {
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.TypeText(0, "typed"));
        EXPECT_TRUE(window.ClickButton("OK"));
    });
    ASSERT_EQ(script.Run("CONSOLEMODE FALSE; R = UNSET & \"!\";"), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("R").GetText(), "typed!");
}

// The "..." of a file field opens the host's chooser at the field's name; the chosen path goes
// into the field.
TEST_F(ObjectEditorDialogTest, TheBrowseButtonOfAFileFieldChoosesWithTheHostsChooser) {
    TempDirectory directory;
    const std::string chosen = directory.Write("new.log", "log\n");
    bool chooserShown = false;
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ClickButton("..."));
        EXPECT_TRUE(window.ClickButton("Done"));
    });
    observer.OnWindow([&](GuiWindowProbe& chooser) {
        chooserShown = true;
        EXPECT_TRUE(chooser.ChooseFile(chosen.c_str()));
    });
    const std::string body =
        "CONSOLEMODE FALSE; OBJ CREATE O POOL \"P\" SET FIELD \"REPORT\" TO \"old.log\";"
        "D = \"FRAME\"; D(2) = \"EDIT FIELD=REPORT FILE SUFFIX=LOG\";"
        "D(3) = \"BUTTON LABEL=Done EXIT\";"
        "OBJ EDIT O DIALOG D STATUS S; OBJ GET O FIELD \"REPORT\" TO R;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_TRUE(chooserShown);
    EXPECT_EQ(script.Variable("S").GetText(), "OK");
    EXPECT_EQ(std::string(script.Variable("R").GetText()), chosen);
}
