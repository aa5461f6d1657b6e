// OBJ EDIT and the INPUT dialog run as scripts in windows mode, their windows worked on the
// offscreen platform.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/InterpreterCoreScript.h"
#include "gui/ScriptedObserver.h"
#include "pictures/BitmapTestFile.h"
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

// The text as a string expression of a script, each ' in it a double quote (the variable Q).
std::string ScriptString(const std::string& text) {
    std::string expression = "\"";
    for (const char character : text) {
        expression += character == '\'' ? std::string("\" & Q & \"") : std::string(1, character);
    }
    return expression + "\"";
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
        "R = \"stale\"; R2 = \"stale\";"
        "OBJ EDIT O DIALOG D STATUS S PARM R;"
        "OBJ EDIT 99999 DIALOG D STATUS S2 PARM R2;"
        "OBJ EDIT O DIALOG D STATUS S3 FRAME \"Nowhere\";"
        "E = \"TEXT LABEL=Hello\"; OBJ EDIT O DIALOG E STATUS S4;"
        "OBJ EDIT O DIALOG E;";
    ASSERT_EQ(script.Run(Script(body).c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("S").GetText(), "CANCEL");
    EXPECT_EQ(script.Variable("R").GetText(), "");
    EXPECT_EQ(script.Variable("S2").GetText(), "Edited object does not exist");
    EXPECT_EQ(script.Variable("R2").GetText(), "");
    EXPECT_EQ(script.Variable("S3").GetText(),
              "Start frame 'Nowhere' not found in dialog definitions");
    EXPECT_EQ(script.Variable("S4").GetText(),
              "Object dialog definition error: Missing FRAME command (in line 1: TEXT "
              "LABEL=Hello)");
    EXPECT_EQ(observer.windowsShown, 1);
}

// WIDTH counts characters of the font's digit width, HEIGHT tens of lines; FONT and SIZE pick
// the font. Values out of range fall back: WIDTH 0 to 80 and below 10 to 10, HEIGHT below 1 to
// 1, SIZE below 10 to 90, an empty FONT to the default font.
TEST_F(ObjectEditorDialogTest, TheSizeAndFontClausesShapeTheEditorWindow) {
    const std::vector<std::string> clauses = {
        "",                                             // 0: the defaults
        "WIDTH 0",                                      // 1
        "WIDTH 40",                                     // 2
        "WIDTH 5",                                      // 3
        "WIDTH 10",                                     // 4
        "HEIGHT 0",                                     // 5
        "HEIGHT -2",                                    // 6
        "HEIGHT 3",                                     // 7
        "SIZE 5",                                       // 8
        "SIZE 180",                                     // 9
        "SIZE 400 WIDTH 40",                            // 10
        "SIZE 400 WIDTH 40 FONT \"DejaVu Sans Mono\"",  // 11
        "SIZE 400 WIDTH 40 FONT \"\"",                  // 12
        "SIZE 10",                                      // 13
    };
    std::vector<int32_t> widths(clauses.size());
    std::vector<int32_t> heights(clauses.size());
    std::vector<std::array<int32_t, 4>> frames(clauses.size());
    int32_t screen[4] = {};
    std::string body = "E = \"FRAME TITLE=Small NAME=M\"; E(2) = \"BUTTON LABEL=Done EXIT\";";
    for (size_t i = 0; i < clauses.size(); ++i) {
        observer.OnWindow([&, i](GuiWindowProbe& window) {
            widths[i] = window.ClientWidth();
            heights[i] = window.ClientHeight();
            window.GetWindowGeometry(frames[i].data(), screen);
            window.Close();
        });
        body += "OBJ EDIT O DIALOG E " + clauses[i] + ";";
    }
    ASSERT_EQ(script.Run(Script(body).c_str()), 0) << script.message.GetText();
    ASSERT_EQ(observer.windowsShown, static_cast<int>(clauses.size()));
    EXPECT_EQ(widths[1], widths[0]);
    EXPECT_EQ(widths[2] * 2, widths[0]);
    EXPECT_EQ(widths[3], widths[4]);
    EXPECT_EQ(widths[4] * 4, widths[2]);
    EXPECT_EQ(heights[5], heights[0]);
    EXPECT_EQ(heights[6], heights[0]);
    EXPECT_EQ(heights[7], heights[0] * 3);
    EXPECT_EQ(widths[8], widths[0]);
    EXPECT_EQ(heights[8], heights[0]);
    EXPECT_GT(widths[9], widths[0]);
    EXPECT_NE(widths[11], widths[10]);
    EXPECT_EQ(widths[12], widths[10]);
    EXPECT_LT(widths[13], widths[0]);
    // Each opens in the middle of the screen's free area; the platform may draw a frame around.
    for (size_t i = 0; i < clauses.size(); ++i) {
        EXPECT_NEAR(2 * frames[i][0] + frames[i][2], 2 * screen[0] + screen[2], 10) << clauses[i];
        EXPECT_NEAR(2 * frames[i][1] + frames[i][3], 2 * screen[1] + screen[3], 10) << clauses[i];
    }
}

TEST_F(ObjectEditorDialogTest, TheInputDialogStoresTheValuesOnOK) {
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ShowsText("Settings"));
        EXPECT_TRUE(window.SaveScreenshot(ScriptedObserver::ScreenshotPath("input").c_str()));
        // A text field reaches the right edge, as the choice does; a number field is narrow.
        int32_t name[4] = {};
        int32_t count[4] = {};
        int32_t colour[4] = {};
        ASSERT_TRUE(window.GetControlGeometry(0, name));
        ASSERT_TRUE(window.GetControlGeometry(1, count));
        ASSERT_TRUE(window.GetControlGeometry(3, colour));
        EXPECT_EQ(name[0] + name[2], colour[0] + colour[2]);
        EXPECT_LT(count[2], name[2] / 2);
        EXPECT_TRUE(window.TypeText(0, "Jones"));
        EXPECT_TRUE(window.TypeText(1, "12"));
        EXPECT_TRUE(window.ClickButton("Verbose"));
        EXPECT_TRUE(window.SelectItem(3, "blue"));
        EXPECT_TRUE(window.SelectItem(4, "red"));
        EXPECT_TRUE(window.SelectItem(4, "blue"));
        EXPECT_TRUE(window.TypeText(2, "purple"));
        EXPECT_TRUE(window.ClickButton("green"));
        EXPECT_TRUE(window.ClickButton("OK"));
    });
    const std::string body =
        "CONSOLEMODE FALSE; N = \"Smith\"; C = \"\"; V = \"no\";"
        "L = \"red\"; L(2) = \"green\"; L(3) = \"blue\"; P = \"green\";"
        "INPUT TITLE \"Settings\"; INPUT HELP \"Give the name and the count.\";"
        "INPUT CANCEL X; INPUT TEXT \"Who runs the next batch?\";"
        "INPUT EDIT N \"Name:\"; INPUT EDIT C \"Count\" NUMBER;"
        "INPUT FLAG V \"Verbose\"; INPUT SELECT P \"Colour\" FROM L;"
        "INPUT SELECT M \"Mix\" FROM L LIST MANY; INPUT SELECT C2 \"Own\" FROM L COMBO;"
        "INPUT SELECT R \"Base\" FROM L RADIO; INPUT NOW;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("N").GetText(), "Jones");
    EXPECT_EQ(script.Variable("C").GetText(), "12");
    EXPECT_EQ(script.Variable("V").GetText(), "TRUE");
    EXPECT_EQ(script.Variable("P").GetText(), "blue");
    EXPECT_EQ(script.Variable("M").GetLineCount(), 2);
    EXPECT_EQ(script.Variable("M").GetText(), "red");
    EXPECT_EQ(script.Variable("C2").GetText(), "purple");
    EXPECT_EQ(script.Variable("R").GetText(), "green");
    EXPECT_EQ(script.Variable("X").GetText(), "FALSE");
}

// With a help text the dialog offers Help in the row of OK and Cancel, after them; its frame
// shows the text, and Return leads back to the fields.
TEST_F(ObjectEditorDialogTest, TheInputDialogsHelpShowsTheHelpTextAndReturnLeadsBack) {
    observer.OnWindow([](GuiWindowProbe& window) {
        // The edit, then OK, Cancel and Help.
        int32_t cancel[4] = {};
        int32_t help[4] = {};
        ASSERT_TRUE(window.GetControlGeometry(2, cancel));
        ASSERT_TRUE(window.GetControlGeometry(3, help));
        EXPECT_EQ(help[1], cancel[1]);
        EXPECT_GT(help[0], cancel[0] + cancel[2]);
        EXPECT_TRUE(window.ClickButton("Help"));
    });
    observer.OnWindow([](GuiWindowProbe& window) {
        // The help text is painted: the screenshot shows it.
        EXPECT_TRUE(window.ShowsText("Settings - Help"));
        EXPECT_TRUE(window.SaveScreenshot(ScriptedObserver::ScreenshotPath("input-help").c_str()));
        EXPECT_TRUE(window.ClickButton("Return"));
    });
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.TypeText(0, "Jones"));
        EXPECT_TRUE(window.ClickButton("OK"));
    });
    // The next dialog has the default title again and no help.
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ShowsText("Frelk Input"));
        EXPECT_FALSE(window.ShowsText("Help"));
        EXPECT_TRUE(window.ClickButton("OK"));
    });
    const std::string body =
        "CONSOLEMODE FALSE; N = \"\"; M = \"\"; INPUT TITLE \"Settings\";"
        "INPUT HELP \"Give the name.\"; INPUT EDIT N \"Name\"; INPUT NOW;"
        "INPUT EDIT M \"More\"; INPUT NOW;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("N").GetText(), "Jones");
    EXPECT_EQ(observer.windowsShown, 4);
}

// The INPUT dialog is as wide and high as an editor window of WIDTH 100 and HEIGHT 1, a hundred
// characters and ten lines, however few its fields.
TEST_F(ObjectEditorDialogTest, TheInputDialogIsAHundredCharactersWideAndTenLinesHigh) {
    int32_t input[2] = {};
    int32_t editor[2] = {};
    observer.OnWindow([&input](GuiWindowProbe& window) {
        input[0] = window.ClientWidth();
        input[1] = window.ClientHeight();
        EXPECT_TRUE(window.ClickButton("OK"));
    });
    observer.OnWindow([&editor](GuiWindowProbe& window) {
        editor[0] = window.ClientWidth();
        editor[1] = window.ClientHeight();
        window.Close();
    });
    const std::string body =
        "CONSOLEMODE FALSE; N = \"\"; INPUT EDIT N \"Name\"; INPUT NOW;"
        "OBJ CREATE O POOL \"P\"; E = \"FRAME TITLE=Small\"; E(2) = \"BUTTON LABEL=Done EXIT\";"
        "OBJ EDIT O DIALOG E WIDTH 100 HEIGHT 1;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(input[0], editor[0]);
    EXPECT_EQ(input[1], editor[1]);
}

// The INPUT dialog is laid out as a dialog definition lays out its controls: fields with a label
// column of a third, a NUMBER field twelve characters wide, LINES 3 three lines high, a LIST
// twenty lines high, and OK and Cancel in the second and third of four columns of a quarter each
// in a segment of their own.
TEST_F(ObjectEditorDialogTest, TheInputDialogIsLaidOutAsADefinitionsFrame) {
    const auto geometryOf = [](GuiWindowProbe& window) {
        std::vector<int32_t> geometry;
        for (int control = 0; control < 5; ++control) {
            int32_t rect[4] = {};
            EXPECT_TRUE(window.GetControlGeometry(control, rect));
            geometry.insert(geometry.end(), rect, rect + 4);
        }
        return geometry;
    };
    std::vector<int32_t> input;
    std::vector<int32_t> editor;
    observer.OnWindow([&](GuiWindowProbe& window) {
        input = geometryOf(window);
        EXPECT_TRUE(window.ClickButton("OK"));
    });
    observer.OnWindow([&](GuiWindowProbe& window) {
        editor = geometryOf(window);
        window.Close();
    });
    const std::string body =
        "CONSOLEMODE FALSE; N = \"\"; B = \"\"; S = \"\"; L = \"x\";"
        "INPUT EDIT N \"Count\" NUMBER; INPUT EDIT B \"Notes\" LINES 3;"
        "INPUT SELECT S \"Pick\" FROM L LIST; INPUT NOW;"
        "OBJ CREATE O POOL \"P\"; E = \"FRAME TITLE=Small LABELPCT=33\";"
        "E(2) = \"EDIT FIELD=N LABEL=Count NUMBER WIDTH=12 RIGHT\";"
        "E(3) = \"EDIT FIELD=B LABEL=Notes MULTILINE HEIGHT=30 RIGHT\";"
        "E(4) = \"SELECT FIELD=S LABEL=Pick LIST HEIGHT=200 VALUES=x RIGHT\";"
        "E(5) = \"SEGMENT LABELPCT=33\"; E(6) = \"COLUMN WIDTH=25\";"
        "E(7) = \"BUTTON LABEL=OK EXIT DEFAULT\"; E(8) = \"COLUMN WIDTH=25\";"
        "E(9) = \"BUTTON LABEL=Cancel CANCEL\"; E(10) = \"COLUMN WIDTH=25\";"
        "OBJ EDIT O DIALOG E WIDTH 100 HEIGHT 1;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(input, editor);
}

// The help frame is laid out as a definition's frame of the help text, a line of space and
// Return in the last of four quarter columns.
TEST_F(ObjectEditorDialogTest, TheInputDialogsHelpFrameIsLaidOutAsADefinitionsFrame) {
    int32_t help[4] = {};
    int32_t editor[4] = {};
    observer.OnWindow([](GuiWindowProbe& window) { EXPECT_TRUE(window.ClickButton("Help")); });
    observer.OnWindow([&help](GuiWindowProbe& window) {
        EXPECT_TRUE(window.GetControlGeometry(0, help));
        EXPECT_TRUE(window.ClickButton("Return"));
    });
    observer.OnWindow([](GuiWindowProbe& window) { EXPECT_TRUE(window.ClickButton("OK")); });
    observer.OnWindow([&editor](GuiWindowProbe& window) {
        EXPECT_TRUE(window.GetControlGeometry(0, editor));
        window.Close();
    });
    const std::string body =
        "CONSOLEMODE FALSE; N = \"\"; INPUT HELP \"Give the name.\"; INPUT EDIT N \"Name\";"
        "INPUT NOW; OBJ CREATE O POOL \"P\"; E = \"FRAME TITLE=Small LABELPCT=33\";"
        "E(2) = \"TEXT LABEL='Give the name.'\"; E(3) = \"SPACE HEIGHT=10\";"
        "E(4) = \"SEGMENT LABELPCT=33\"; E(5) = \"COLUMN WIDTH=25\"; E(6) = E(5); E(7) = E(5);"
        "E(8) = \"BUTTON LABEL=Return RETURN DEFAULT\"; OBJ EDIT O DIALOG E WIDTH 100 HEIGHT 1;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(std::vector<int32_t>(help, help + 4), std::vector<int32_t>(editor, editor + 4));
}

// LINES n gives an edit field of n lines; one line keeps a NUMBER field narrow, and the LINES of
// a selection, which it does not use, does not reach the field after it.
TEST_F(ObjectEditorDialogTest, TheInputDialogsEditLinesSetTheFieldsHeight) {
    observer.OnWindow([](GuiWindowProbe& window) {
        int32_t number[4] = {};
        int32_t three[4] = {};
        int32_t afterSelection[4] = {};
        ASSERT_TRUE(window.GetControlGeometry(0, number));
        ASSERT_TRUE(window.GetControlGeometry(1, three));
        ASSERT_TRUE(window.GetControlGeometry(3, afterSelection));
        EXPECT_EQ(afterSelection[3], number[3]);
        EXPECT_LT(number[2], afterSelection[2] / 2);
        EXPECT_GT(three[3], 2 * number[3]);
        EXPECT_TRUE(window.TypeText(1, "first\nsecond"));
        EXPECT_TRUE(window.ClickButton("OK"));
    });
    const std::string body =
        "CONSOLEMODE FALSE; A = \"\"; B = \"\"; E = \"\"; L = \"x\"; S = \"\";"
        "INPUT EDIT A \"Count\" NUMBER LINES 1; INPUT EDIT B \"Notes\" LINES 3;"
        "INPUT SELECT S \"Pick\" FROM L LIST LINES 5; INPUT EDIT E \"After\"; INPUT NOW;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("B").GetLineCount(), 2);
}

// A FILE field has its browse button and takes any name, wide as a text field, whatever NUMBER
// says.
TEST_F(ObjectEditorDialogTest, TheInputDialogsFileFieldIsNoNumberField) {
    observer.OnWindow([](GuiWindowProbe& window) {
        int32_t number[4] = {};
        int32_t file[4] = {};
        ASSERT_TRUE(window.GetControlGeometry(0, number));
        ASSERT_TRUE(window.GetControlGeometry(1, file));
        EXPECT_GT(file[2], 2 * number[2]);
        EXPECT_TRUE(window.ShowsText("..."));
        EXPECT_TRUE(window.TypeText(1, "run-7.log"));
        EXPECT_TRUE(window.ClickButton("OK"));
    });
    const std::string body =
        "CONSOLEMODE FALSE; A = \"\"; F = \"\";"
        "INPUT EDIT A \"Count\" NUMBER; INPUT EDIT F \"Log\" FILE NUMBER; INPUT NOW;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("F").GetText(), "run-7.log");
}

// What the user does in any kind of control is stored and brings the rest of the frame up to
// date at once: a button whose condition the change meets becomes clickable. A choice from the
// list of an editable drop-down is stored as chosen.
TEST_F(ObjectEditorDialogTest, AChangeInAControlIsStoredAndEnablesTheButtonWhoseConditionItMeets) {
    struct Case {
        const char* control;
        const char* condition;
        std::function<bool(GuiWindowProbe&)> change;
        const char* stored;
    };
    const Case cases[] = {
        {"EDIT FIELD=A", "NONEMPTY=A", [](GuiWindowProbe& w) { return w.TypeText(0, "x"); }, "x"},
        {"EDIT FIELD=A MULTILINE HEIGHT=20", "NONEMPTY=A",
         [](GuiWindowProbe& w) { return w.TypeText(0, "one\ntwo"); }, "one"},
        {"SELECT FIELD=A VALUES='x y'", "IF='A=Y'",
         [](GuiWindowProbe& w) { return w.SelectItem(0, "y"); }, "y"},
        {"SELECT FIELD=A COMBO VALUES='x y'", "IF='A=Y'",
         [](GuiWindowProbe& w) { return w.SelectItem(0, "y"); }, "y"},
        {"SELECT FIELD=A COMBO VALUES='x y'", "IF='A=Z'",
         [](GuiWindowProbe& w) { return w.TypeText(0, "z"); }, "z"},
        {"FLAG FIELD=A LABEL=Flag", "IF='A=TRUE'",
         [](GuiWindowProbe& w) { return w.ClickButton("Flag"); }, "TRUE"},
        {"SELECT FIELD=A RADIO VALUES='p q'", "IF='A=Q'",
         [](GuiWindowProbe& w) { return w.ClickButton("q"); }, "q"},
        {"SELECT FIELD=A LIST MULTILINE VALUES='x y z'", "SINGLE=A",
         [](GuiWindowProbe& w) { return w.SelectItem(0, "y"); }, "y"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.control) + " " + test.condition);
        observer.OnWindow([&test](GuiWindowProbe& window) {
            EXPECT_FALSE(window.ClickButton("Take"));
            EXPECT_TRUE(test.change(window));
            if (!window.ClickButton("Take")) {
                ADD_FAILURE() << "Take stayed disabled";
                window.Close();
            }
        });
        const std::string body =
            "CONSOLEMODE FALSE; Q = CHR(34); OBJ CREATE O POOL \"P\"; D = \"FRAME\";"
            "D(2) = " +
            ScriptString(test.control) +
            "; D(3) = " + ScriptString(std::string("BUTTON LABEL=Take EXIT ") + test.condition) +
            "; OBJ EDIT O DIALOG D STATUS S; OBJ GET O FIELD \"A\" TO A;";
        ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
        EXPECT_EQ(script.Variable("S").GetText(), "OK");
        EXPECT_STREQ(script.Variable("A").GetText(), test.stored);
    }
}

// Check boxes and radio buttons show their fields' values, also when their frame is built
// anew; the widgets of the frame left are gone, not merely hidden.
TEST_F(ObjectEditorDialogTest, FlagsAndRadioButtonsShowTheirValuesAndAFrameLeftLeavesNoWidgets) {
    const auto showsTheValues = [](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ControlShows(0, "Flag"));
        EXPECT_TRUE(window.ControlShows(1, ""));
        EXPECT_TRUE(window.ControlShows(2, "q"));
    };
    observer.OnWindow([&](GuiWindowProbe& window) {
        showsTheValues(window);
        EXPECT_TRUE(window.ClickButton("More"));
    });
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_FALSE(window.ShowsText("Flag"));
        EXPECT_FALSE(window.ShowsText("More"));
        EXPECT_TRUE(window.ClickButton("Back"));
    });
    observer.OnWindow([&](GuiWindowProbe& window) {
        showsTheValues(window);
        EXPECT_TRUE(window.ClickButton("Take"));
    });
    const std::string body =
        "CONSOLEMODE FALSE; Q = CHR(34); OBJ CREATE O POOL \"P\";"
        "OBJ SET O FIELD \"A\" TO \"TRUE\"; OBJ SET O FIELD \"B\" TO \"q\";"
        "D = \"FRAME NAME=MAIN\"; D(2) = \"FLAG FIELD=A LABEL=Flag\";"
        "D(3) = \"SELECT FIELD=B RADIO VALUES=\" & Q & \"p q\" & Q;"
        "D(4) = \"BUTTON LABEL=More GOTO FRAME=MORE OBJ=CURRENT\";"
        "D(5) = \"BUTTON LABEL=Take EXIT\"; D(6) = \"FRAME NAME=MORE\";"
        "D(7) = \"BUTTON LABEL=Back RETURN\"; OBJ EDIT O DIALOG D STATUS S;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("S").GetText(), "OK");
    EXPECT_EQ(observer.windowsShown, 3);
}

// An editable drop-down opens at its field's value, also one that is none of its entries; at
// one of its entries it stands at that entry, not only at its text: Down moves on to the next.
TEST_F(ObjectEditorDialogTest, AnEditableDropDownOpensAtItsFieldsValueAndEntry) {
    const struct {
        const char* value;
        bool pressDown;
        const char* stored;
    } cases[] = {{"pink", false, "pink"}, {"y", true, "z"}};
    for (const auto& c : cases) {
        observer.OnWindow([&](GuiWindowProbe& window) {
            EXPECT_TRUE(window.ControlShows(0, c.value));
            if (c.pressDown) {
                window.PressKey(platform::GuiKey::Down, false);
            }
            EXPECT_TRUE(window.ControlShows(0, c.stored));
            EXPECT_TRUE(window.ClickButton("Take"));
        });
        const std::string body =
            std::string(
                "CONSOLEMODE FALSE; Q = CHR(34); OBJ CREATE O POOL \"P\"; D = \"FRAME\";"
                "D(2) = \"SELECT FIELD=A COMBO VALUES=\" & Q & \"x y z\" & Q;"
                "D(3) = \"BUTTON LABEL=Take EXIT\"; OBJ SET O FIELD \"A\" TO \"") +
            c.value + "\"; OBJ EDIT O DIALOG D STATUS S; OBJ GET O FIELD \"A\" TO A;";
        ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
        EXPECT_EQ(script.Variable("S").GetText(), "OK") << c.value;
        EXPECT_EQ(script.Variable("A").GetText(), c.stored) << c.value;
    }
}

// A double click on an entry of a value list chooses it and runs the list's action, which here
// closes the window at once.
TEST_F(ObjectEditorDialogTest, ADoubleClickInAValueListRunsItsAction) {
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ClickItem("y", platform::GuiClick::Double));
        // Only a window still shown has a button to click.
        EXPECT_FALSE(window.ClickButton("Stay"));
        window.Close();
    });
    const std::string body =
        "CONSOLEMODE FALSE; Q = CHR(34); OBJ CREATE O POOL \"P\"; D = \"FRAME\";"
        "D(2) = \"SELECT FIELD=A LIST VALUES=\" & Q & \"x y\" & Q & \" EXIT PARM=list\";"
        "D(3) = \"BUTTON LABEL=Stay\";"
        "OBJ EDIT O DIALOG D STATUS S PARM R; OBJ GET O FIELD \"A\" TO A;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("S").GetText(), "OK");
    EXPECT_EQ(script.Variable("R").GetText(), "list");
    EXPECT_EQ(script.Variable("A").GetText(), "y");
}

namespace {

// The first and the last column of the window with dark pixels (-1 for none): where the text
// it shows begins and ends.
std::pair<int32_t, int32_t> InkColumns(const GuiWindowProbe& window) {
    const int32_t width = window.ClientWidth();
    const int32_t height = window.ClientHeight();
    // The smallest count of columns from the left, or from the right, that holds ink.
    const auto reach = [&](bool fromLeft) {
        int32_t low = 0;
        int32_t high = width;
        while (low < high) {
            const int32_t middle = (low + high) / 2;
            const int32_t x = fromLeft ? 0 : width - (middle + 1);
            if (window.CountDarkPixels(x, 0, middle + 1, height) > 0) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        return low;
    };
    const int32_t left = reach(true);
    if (left == width) {
        return {-1, -1};
    }
    return {left, width - 1 - reach(false)};
}

}  // namespace

// A fixed text is painted from the left edge of its place, around its middle or up to its right
// edge as its alignment asks; a text's place spans the frame, margins alike on both sides.
TEST_F(ObjectEditorDialogTest, FixedTextsArePaintedWhereTheirAlignmentPutsThem) {
    std::pair<int32_t, int32_t> ink[3];
    int32_t width = 0;
    const char* const alignments[] = {"", " CENTER", " RIGHT"};
    for (int index = 0; index < 3; ++index) {
        observer.OnWindow([&, index](GuiWindowProbe& window) {
            width = window.ClientWidth();
            ink[index] = InkColumns(window);
            window.Close();
        });
        const std::string body = std::string(
                                     "CONSOLEMODE FALSE; OBJ CREATE O POOL \"P\"; D = \"FRAME\";"
                                     "D(2) = \"TEXT LABEL=MWMW") +
                                 alignments[index] + "\"; OBJ EDIT O DIALOG D STATUS S;";
        ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    }
    const auto [left, leftEnd] = ink[0];
    const auto [centre, centreEnd] = ink[1];
    const auto [right, rightEnd] = ink[2];
    ASSERT_GE(left, 0);
    EXPECT_LT(leftEnd, width / 4);
    EXPECT_NEAR(centre + centreEnd, width, 4);
    EXPECT_NEAR(width - 1 - rightEnd, left, 3);
    EXPECT_NEAR(centreEnd - centre, leftEnd - left, 1);
    EXPECT_NEAR(rightEnd - right, leftEnd - left, 1);
}

// A fixed text whose condition fails is painted grey, lighter than dark text.
TEST_F(ObjectEditorDialogTest, AFixedTextWhoseConditionFailsIsPaintedGrey) {
    int32_t ink[2] = {-1, -1};
    for (int filled = 0; filled < 2; ++filled) {
        observer.OnWindow([&ink, filled](GuiWindowProbe& window) {
            ink[filled] = window.CountDarkPixels(0, 0, window.ClientWidth(), window.ClientHeight());
            window.Close();
        });
        const std::string body = std::string("CONSOLEMODE FALSE; OBJ CREATE O POOL \"P\";") +
                                 (filled != 0 ? "OBJ SET O FIELD \"A\" TO \"x\";" : "") +
                                 "D = \"FRAME\"; D(2) = \"TEXT LABEL=MWMW NONEMPTY=A\";"
                                 "OBJ EDIT O DIALOG D STATUS S;";
        ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    }
    EXPECT_EQ(ink[0], 0);
    EXPECT_GT(ink[1], 20);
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
        // Without a help text there is no Help.
        EXPECT_FALSE(window.ShowsText("Help"));
        EXPECT_TRUE(window.TypeText(0, "typed"));
        EXPECT_TRUE(window.ClickButton("OK"));
    });
    ASSERT_EQ(script.Run("CONSOLEMODE FALSE; R = UNSET & \"!\";"), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("R").GetText(), "typed!");
}

// A variable that INPUT bound counts as set, even when the dialog is cancelled.
TEST_F(ObjectEditorDialogTest, AVariableThatInputBoundIsNotAskedForAgain) {
    observer.OnWindow([](GuiWindowProbe& window) { EXPECT_TRUE(window.ClickButton("Cancel")); });
    ASSERT_EQ(script.Run("CONSOLEMODE FALSE; INPUT CANCEL X; INPUT EDIT U \"Name\"; INPUT NOW;"
                         "R = U & \"!\";"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Variable("X").GetText(), "TRUE");
    EXPECT_EQ(script.Variable("R").GetText(), "!");
    EXPECT_EQ(observer.windowsShown, 1);
}

// The "..." of a file field opens the host's chooser at the field's name; the chosen path goes
// into the field, and the window is the user's again.
TEST_F(ObjectEditorDialogTest, TheBrowseButtonOfAFileFieldChoosesWithTheHostsChooser) {
    TempDirectory directory;
    const std::string chosen = directory.Write("new.log", "log\n");
    bool chooserShown = false;
    observer.OnWindow([](GuiWindowProbe& window) { EXPECT_TRUE(window.ClickButton("...")); });
    observer.OnWindow([&](GuiWindowProbe& chooser) {
        chooserShown = true;
        // The name's own type and the suffix's (one here), text files, then all files.
        EXPECT_TRUE(
            chooser.OffersFileTypes("log Files (*.log)|Text Files (*.txt)|All Files (*.*)"));
        EXPECT_TRUE(chooser.ChooseFile(chosen.c_str()));
    });
    observer.OnWindow([&](GuiWindowProbe& window) {
        EXPECT_TRUE(window.ControlShows(0, chosen.c_str()));
        EXPECT_TRUE(window.ClickButton("Done"));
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

namespace {

// A bitmap file of one colour, 8 x 8 pixels.
std::string WriteBitmap(TempDirectory& directory, const char* name, uint32_t colour) {
    BitmapTestFile bitmap;
    bitmap.width = 8;
    bitmap.height = 8;
    bitmap.bits = BitmapTestFile::Filled24(8, 8, colour);
    return directory.Write(name, bitmap.Bytes());
}

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kBackground = 0xC0C0C0;

}  // namespace

// The picture of an IMAGE is the file its field names: it changes as the field is typed, a
// missing file leaves its place empty, and a click on the picture runs its action.
TEST_F(ObjectEditorDialogTest, AnImageShowsThePictureItsFieldNames) {
    TempDirectory directory;
    const std::string red = WriteBitmap(directory, "red.bmp", kRed);
    const std::string blue = WriteBitmap(directory, "blue.bmp", kBlue);
    const std::string missing = directory.Path("missing.bmp");
    observer.OnWindow([&](GuiWindowProbe& window) {
        // The picture fills the height of its box, from the left of the column, above the edit.
        int32_t edit[4] = {};
        ASSERT_TRUE(window.GetControlGeometry(0, edit));
        const int32_t inside = edit[1] / 2;
        auto pixel = [&window, inside] {
            uint32_t rgb = 0;
            EXPECT_TRUE(window.ReadPixel(inside, inside, rgb));
            return rgb;
        };
        EXPECT_TRUE(
            window.SaveScreenshot(ScriptedObserver::ScreenshotPath("editor-picture").c_str()));
        EXPECT_EQ(pixel(), kRed);
        EXPECT_TRUE(window.TypeText(0, blue.c_str()));
        EXPECT_EQ(pixel(), kBlue);
        EXPECT_TRUE(window.TypeText(0, missing.c_str()));
        EXPECT_EQ(pixel(), kBackground);
        window.ClickAt(inside, inside);
        EXPECT_TRUE(window.TypeText(0, red.c_str()));
        EXPECT_EQ(pixel(), kRed);
        window.ClickAt(inside, inside);
    });
    const std::string body = "CONSOLEMODE FALSE; OBJ CREATE O POOL \"P\" SET FIELD \"PIC\" TO \"" +
                             red +
                             "\";"
                             "D = \"FRAME TITLE=Picture\";"
                             "D(2) = \"IMAGE FIELD=PIC HEIGHT=40 EXIT PARM=picture\";"
                             "D(3) = \"EDIT FIELD=PIC LABEL=File\";"
                             "OBJ EDIT O DIALOG D STATUS S PARM R; OBJ GET O FIELD \"PIC\" TO F;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(observer.windowsShown, 1);
    EXPECT_EQ(script.Variable("S").GetText(), "OK");
    EXPECT_EQ(script.Variable("R").GetText(), "picture");
    EXPECT_EQ(std::string(script.Variable("F").GetText()), red);
}

// Tab goes round the enabled controls that take input, each radio button one stop; Enter, in
// a multi-line edit or an editable drop-down too but not with Shift, runs the default button
// once it is enabled, and what was typed is kept.
TEST_F(ObjectEditorDialogTest, TabMovesBetweenTheEditableControlsAndEnterRunsTheDefaultButton) {
    // Widgets: 0 edit, 1 read-only edit, 2 and 3 radio buttons, 4 editable drop-down,
    // 5 multi-line edit, 6 and 7 disabled buttons (7 the default one until A is filled in).
    observer.OnWindow([](GuiWindowProbe& window) {
        EXPECT_TRUE(window.SaveScreenshot(ScriptedObserver::ScreenshotPath("editor-keys").c_str()));
        // From the window itself or from the first edit alike, back round to the last stop.
        window.PressKey(platform::GuiKey::Tab, true);
        EXPECT_EQ(window.FocusedControl(), 5);
        std::vector<int32_t> stops;
        for (int step = 0; step < 5; ++step) {
            window.PressKey(platform::GuiKey::Tab, false);
            stops.push_back(window.FocusedControl());
        }
        EXPECT_EQ(stops, (std::vector<int32_t>{0, 2, 3, 4, 5}));
        window.PressKey(platform::GuiKey::Enter, false);
        EXPECT_TRUE(window.TypeText(0, "a"));
        window.PressKey(platform::GuiKey::Enter, true);
        EXPECT_TRUE(window.TypeText(0, "ab"));
        window.PressKey(platform::GuiKey::Tab, false);
        EXPECT_EQ(window.FocusedControl(), 7);
        window.PressKey(platform::GuiKey::Tab, true);
        window.PressKey(platform::GuiKey::Tab, true);
        EXPECT_EQ(window.FocusedControl(), 4);
        EXPECT_TRUE(window.TypeText(2, "other"));
        window.PressKey(platform::GuiKey::Enter, false);
    });
    const std::string body =
        "CONSOLEMODE FALSE; Q = CHR(34); OBJ CREATE O POOL \"P\" SET FIELD \"B\" TO \"fixed\";"
        "D = \"FRAME TITLE=Keys\";"
        "D(2) = \"EDIT FIELD=A LABEL=A\";"
        "D(3) = \"EDIT FIELD=B LABEL=B READONLY\";"
        "D(4) = \"SELECT FIELD=C LABEL=C RADIO VALUES=\" & Q & \"x y\" & Q;"
        "D(5) = \"SELECT FIELD=K LABEL=K COMBO VALUES=\" & Q & \"k m\" & Q;"
        "D(6) = \"EDIT FIELD=N LABEL=Notes MULTILINE HEIGHT=30\";"
        "D(7) = \"BUTTON LABEL=Other NONEMPTY=NEVER\";"
        "D(8) = \"BUTTON LABEL=Done EXIT DEFAULT NONEMPTY=A PARM=done\";"
        "OBJ EDIT O DIALOG D STATUS S PARM R; OBJ GET O FIELD \"A\" TO A;"
        "OBJ GET O FIELD \"K\" TO K;";
    ASSERT_EQ(script.Run(body.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Variable("S").GetText(), "OK");
    EXPECT_EQ(script.Variable("R").GetText(), "done");
    EXPECT_EQ(script.Variable("A").GetText(), "ab");
    EXPECT_EQ(script.Variable("K").GetText(), "other");
}
