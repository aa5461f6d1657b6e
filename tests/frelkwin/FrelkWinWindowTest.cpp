// FrelkWin's windows on Qt's offscreen platform, running scripts with the engine beside the test
// program; the boxes and dialogs are answered by the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/FrelkDllIdentifiers.h"
#include "foundation/RegistryProfileStore.h"
#include "frelkwin/ScriptedPrompts.h"
#include "platform/dispatch/ClassRegistry.h"
#include "programs/windowed/frelkwin/CFrelkWinApp.h"
#include "programs/windowed/frelkwin/CFrelkWinDoc.h"
#include "programs/windowed/frelkwin/CFrelkWinView.h"
#include "programs/windowed/frelkwin/CMainFrame.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"
#include "windowed/MenuKeys.h"
#include "windowed/UnplacedWidgets.h"

namespace {

using Lines = std::vector<std::string>;

// Walks the log with the view's own read position: FirstLine rewinds it and NextLineText moves on
// until it returns false. An empty log gives an empty list.
Lines LinesOf(CFrelkWinView& view) {
    Lines lines;
    view.FirstLine();
    for (std::string line; view.NextLineText(line);) {
        lines.push_back(line);
    }
    return lines;
}

// Looks for a part of a line, so whatever stands before or after the script's text does not
// matter. It reads the whole log afresh on each call, which lets the tests use it as a condition
// to wait for.
bool HasLineWith(CFrelkWinView& view, const std::string& text) {
    for (const std::string& line : LinesOf(view)) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The entry of a menu or the menu bar.
QAction& MenuEntry(QWidget& menu, const QString& text) {
    // Compares the text as Qt stores it, with the "&" of the access key, so callers pass "&Window"
    // and not "Window". A missing entry throws, which fails the test at once instead of handing
    // back a null action.
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return *action;
        }
    }
    throw std::runtime_error("no menu entry " + text.toStdString());
}

// The entry must own a submenu, because the pointer from menu() is dereferenced here.
QMenu& WindowMenu(CMainFrame& frame) {
    return *MenuEntry(*frame.menuBar(), "&Window").menu();
}

// The window list: the entries after the Window menu's last separator, the checked one marked.
Lines WindowList(CMainFrame& frame) {
    Lines entries;
    for (QAction* action : WindowMenu(frame).actions()) {
        if (action->isSeparator()) {
            // Starting over at each separator leaves just the entries after the last one. For
            // example A, separator, B (checked) comes out as {"B *"}.
            entries.clear();
        } else {
            entries.push_back(action->text().toStdString() + (action->isChecked() ? " *" : ""));
        }
    }
    return entries;
}

// Each test gets a fresh registry, folder and set of answers, and starts the program itself, so
// that it can store preferences first. Once Start has succeeded, a test drives the frame and its
// views directly and reads from the prompts what the program asked or reported.
class FrelkWinWindow : public ::testing::Test {
protected:
    // A preference in the profile before the program starts.
    void Prefer(const char* name, const char* value) {
        // Values go in as text, flags included: "1" for on and "0" for off.
        RegistryProfileStore(CFrelkWinApp::kProfileKey).SetString("Options", name, value);
    }

    // Starts the program; null when it ended at start-up.
    CFrelkWinApp* Start(const std::vector<std::string>& arguments = {}) {
        // A second Start in the same test replaces the program: the new object is built first,
        // then the assignment destroys the old one, and only after that does InitInstance run.
        app = std::make_unique<CFrelkWinApp>(prompts);
        if (!app->InitInstance(arguments)) {
            // A program that failed to start is dropped at once, so Frame() and View() must not be
            // used after Start has returned null.
            app.reset();
        }
        return app.get();
    }

    CMainFrame& Frame() { return *app->GetMainFrame(); }
    // Looks up the active view on each call, so the result changes as windows open, close or are
    // chosen. A test that follows one window keeps the reference.
    CFrelkWinView& View() { return *Frame().ActiveView(); }

    // Opens the script in a window and waits until the run it starts has ended.
    CFrelkWinView& OpenAndWait(const std::string& path) {
        Frame().OpenDocumentFile(path);
        // Taken before the wait, so the condition keeps watching the window just opened even if
        // another became active meanwhile.
        CFrelkWinView& view = View();
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(ProcessEventsUntil([&] { return !view.IsRunning(); }));
        return view;
    }

    // The order of these members matters: they are destroyed from last to first, so the program
    // goes while the prompts it talks to, the folder and the registry still exist.
    TemporaryRegistry registry;
    TempDirectory directory;
    ScriptedPrompts prompts;
    std::unique_ptr<CFrelkWinApp> app;
};

// With the preferences untouched, opening a script lists information about it and does not run it.
// Switching noExecute off makes the next opening run the script.
TEST_F(FrelkWinWindow, OpeningAScriptShowsItsProgramInformationUnlessNoExecuteIsOff) {
    const std::string script = directory.Write("ran.frk", "LOG \"the script ran\" NOTE;\n");
    ASSERT_TRUE(Start());
    CFrelkWinView& information = OpenAndWait(script);
    EXPECT_TRUE(HasLineWith(information, "Version")) << LinesOf(information).size();
    EXPECT_FALSE(HasLineWith(information, "the script ran"));
    EXPECT_EQ(information.GetTitle().toStdString(), script);

    // Changes a copy and hands it back whole, so the other preferences keep their values. The
    // running program takes it up without a new start.
    PreferenceValues values = app->Preferences();
    values.noExecute = false;
    app->StorePreferences(values);
    const std::string second = directory.Write("second.frk", "LOG \"second ran\" SUCCESS;\n");
    CFrelkWinView& run = OpenAndWait(second);
    EXPECT_TRUE(HasLineWith(run, " second ran"));
    // The second script got a window of its own and did not reuse the first; the list of recent
    // files has the newest entry in front.
    EXPECT_NE(&run, &information);
    EXPECT_EQ(app->RecentFiles().GetEntries(), (Lines{second, script}));
}

TEST_F(FrelkWinWindow, ARunningScriptKeepsItsWindowAndTheProgramOpen) {
    Prefer("NoExecute", "0");
    // The loop is far too long to finish during the test, so the run is still active at every
    // attempt to close. The LOG line before it shows that the script has really begun.
    const std::string script = directory.Write(
        "long.frk", "LOG \"waiting\";\nFOR I = 1 TO 2000000000;\n  X = I;\nNEXT;\n");
    ASSERT_TRUE(Start());
    Frame().OpenDocumentFile(script);
    CFrelkWinView& view = View();
    ASSERT_TRUE(ProcessEventsUntil([&] { return HasLineWith(view, "waiting"); }))
        << ::testing::PrintToString(LinesOf(view));
    ASSERT_TRUE(view.IsRunning());

    // The view's parent is its MDI subwindow. close() returns false when the close was refused,
    // and each refusal leaves one warning, recorded as title, colon and text.
    EXPECT_FALSE(view.parentWidget()->close());
    EXPECT_FALSE(Frame().close());
    EXPECT_EQ(prompts.warnings,
              (Lines{"Active Program: Active program - Cannot close log window",
                     "Active Programs: Active programs - Cannot close application"}));

    // Cancelling asks first; No leaves the run alone.
    view.OnCancel();
    // No answer has been set yet, and the question then counts as refused.
    EXPECT_TRUE(view.IsRunning());
    prompts.answer = [] { return true; };
    view.OnCancel();
    // The refused question is recorded too, so the confirmed one is the second, at index 1.
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(prompts.questions[1],
              script + ": Do you really want to stop the currently running application ?");
    // Cancelling only asks the run to stop; its end arrives through the event loop. After that the
    // same close that was refused above goes through.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !view.IsRunning(); }));
    EXPECT_TRUE(Frame().close());
}

// The end of the program on a console event cancels the run of every window without a question,
// and hears of each run's end.
TEST_F(FrelkWinWindow, CancellingEveryRunAsksNothingAndHearsOfEachEnd) {
    Prefer("NoExecute", "0");
    const std::string loop = "LOG \"waiting\";\nFOR I = 1 TO 2000000000;\n  X = I;\nNEXT;\n";
    ASSERT_TRUE(Start());
    std::vector<CFrelkWinView*> views;
    // Waits for each script's first line before opening the next one, so that both runs are under
    // way together when they are cancelled.
    for (const char* name : {"first.frk", "second.frk"}) {
        Frame().OpenDocumentFile(directory.Write(name, loop));
        // The window just opened is the active one, so View() names it here; the check for two
        // different views below relies on that.
        views.push_back(&View());
        ASSERT_TRUE(ProcessEventsUntil([&] { return HasLineWith(*views.back(), "waiting"); }));
    }
    ASSERT_NE(views[0], views[1]);
    EXPECT_TRUE(app->HasRuns());

    app->CancelRuns();
    EXPECT_TRUE(prompts.questions.empty());
    // HasRuns must turn false without further help, which it can do only when both runs have
    // reported their end.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !app->HasRuns(); }));
    EXPECT_FALSE(views[0]->IsRunning());
    EXPECT_FALSE(views[1]->IsRunning());
}

// Covers the run that ends while the question box is still open: the Yes then comes too late and
// must neither fail nor disturb the finished log.
TEST_F(FrelkWinWindow, ConfirmingACancelAfterTheRunEndedDoesNothing) {
    Prefer("NoExecute", "0");
    const std::string script = directory.Write("short.frk", "LOG \"done\";\n");
    ASSERT_TRUE(Start());
    Frame().OpenDocumentFile(script);
    CFrelkWinView& view = View();
    // The run must still count as active here, otherwise OnCancel would not get as far as the
    // question and the test would show nothing.
    ASSERT_TRUE(view.CanCancel());
    // The answer itself works the event loop until the run is over and only then says Yes, so the
    // end falls between the question and its answer.
    prompts.answer = [&] {
        EXPECT_TRUE(ProcessEventsUntil([&] { return !view.IsRunning(); }));
        return true;
    };
    view.OnCancel();
    EXPECT_FALSE(view.IsRunning());
    EXPECT_TRUE(HasLineWith(view, "done"));
}

TEST_F(FrelkWinWindow, CopyJoinsTheLinesWithCrLf) {
    Prefer("NoExecute", "0");
    Prefer("NoHeaders", "1");
    const std::string script =
        directory.Write("copy.frk", "LOG \"one\";\nLOG \"\";\nLOG \"three\" ERROR;\n");
    ASSERT_TRUE(Start());
    CFrelkWinView& view = OpenAndWait(script);
    // Without headers each line still begins with a blank, so the empty LOG text comes out as " "
    // and not as an empty line.
    ASSERT_EQ(LinesOf(view), (Lines{" one", " ", " three"}));
    view.OnCopy();
    // CR LF stands between the lines only, with none after the last. A saved log differs: there
    // the last line is ended as well.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), " one\r\n \r\n three");
}

// With "Clear View at Execute" on, each run starts in an empty log; with it off, the runs'
// lines follow one another.
TEST_F(FrelkWinWindow, ClearViewDecidesWhetherARunKeepsTheLogOfTheRunsBefore) {
    Prefer("NoExecute", "0");
    Prefer("NoHeaders", "1");
    const std::string script = directory.Write("once.frk", "LOG \"ran\";\n");
    // Each pass stores the preference first and then starts the program anew, since Start replaces
    // the one from the pass before.
    for (const bool clear : {true, false}) {
        Prefer("ClearView", clear ? "1" : "0");
        ASSERT_TRUE(Start());
        CFrelkWinView& view = OpenAndWait(script);
        // Runs the same script a second time in the same window: OpenAndWait made the first run.
        // Two runs of one line each leave one line with clearing on and two with it off.
        view.OnExecute();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !view.IsRunning(); }));
        EXPECT_EQ(LinesOf(view), clear ? Lines{" ran"} : (Lines{" ran", " ran"})) << clear;
    }
}

TEST_F(FrelkWinWindow, UnreadableEnginePropertiesEndTheStartWithABox) {
    // The fake engine, told so, answers none of the engine's own texts but its version.
    ASSERT_EQ(setenv("FRELK_FAKE_ENGINE_TEXTLESS", "1", 1), 0);
    // The pointer serves as a scope guard: it holds the variable's name, and its deleter unsets
    // that variable and frees nothing. It also works when an ASSERT leaves the test early, so
    // later tests in this process do not inherit the setting.
    const auto unset = [](const char* name) { unsetenv(name); };
    const std::unique_ptr<const char, decltype(unset)> textsBack("FRELK_FAKE_ENGINE_TEXTLESS",
                                                                 unset);
    const platform::ComponentClass engineClass{
        CLSID_Frelk, "Frelk Class", "FrelkDll.Frelk.1", "FrelkDll.Frelk", "Apartment", {}, {}};
    // Points the engine's class at the fake library, so the program can create the object and
    // fails only when it asks for its texts.
    ASSERT_EQ(platform::ClassRegistry::RegisterClass(engineClass, FRELK_FAKE_ENGINE),
              platform::S_OK);
    EXPECT_EQ(Start(), nullptr);
    ASSERT_EQ(prompts.warnings.size(), 1u);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The same form is used for the other messages whose ending varies.
    EXPECT_EQ(prompts.warnings[0].rfind("FrelkWin Startup Error: ", 0), 0u);
    // Some reason must follow the title, whatever its wording.
    EXPECT_GT(prompts.warnings[0].size(), std::string("FrelkWin Startup Error: ").size());

    // An engine that cannot be created ends the start the same way.
    prompts.warnings.clear();
    // Registers the same class again with a library path at which no file was written, so this
    // time creating the object fails. The earlier warning was cleared, so a count of 1 belongs to
    // this start alone.
    ASSERT_EQ(platform::ClassRegistry::RegisterClass(engineClass, directory.Path("none.so")),
              platform::S_OK);
    EXPECT_EQ(Start(), nullptr);
    ASSERT_EQ(prompts.warnings.size(), 1u);
    EXPECT_EQ(
        prompts.warnings[0].rfind("FrelkWin Startup Error: Cannot create Frelk COM object: ", 0),
        0u);
}

// The editor gets the script path as one argument: nothing in it reaches a shell.
TEST_F(FrelkWinWindow, TheEditorGetsThePathAsItStands) {
    // touch creates the file it is given as its argument, so the name found on disk shows exactly
    // what the editor received.
    Prefer("Editor", "touch");
    ASSERT_TRUE(Start());
    // A shell would run both touch commands in this name and leave files x and y behind; passed on
    // as it stands, it is just an odd file name.
    const std::string path = directory.Path("a $(touch x) `touch y`.frk");
    prompts.files = {QString::fromStdString(path)};
    // Takes the path from prompts.files. The file does not exist yet, so its appearance later can
    // only come from the editor.
    View().OnChangeScript();
    ASSERT_EQ(View().GetDocument().GetScriptPath(), path);
    EXPECT_EQ(app->Preferences().loadScriptFilename, path);

    const QString previous = QDir::currentPath();
    // A stray x or y would be created in the current directory, so it is moved to the folder that
    // the checks look in. It is put back right after the call, as it belongs to the whole process.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(directory.Root())));
    View().OnEditScript();
    QDir::setCurrent(previous);
    EXPECT_TRUE(directory.Exists("a $(touch x) `touch y`.frk"));
    EXPECT_FALSE(directory.Exists("x"));
    EXPECT_FALSE(directory.Exists("y"));
    EXPECT_TRUE(prompts.warnings.empty());

    PreferenceValues values = app->Preferences();
    // No program exists at this path, so the start itself fails and must be reported.
    values.editor = directory.Path("no-such-editor");
    app->StorePreferences(values);
    View().OnEditScript();
    ASSERT_EQ(prompts.warnings.size(), 1u);
    EXPECT_EQ(prompts.warnings[0].rfind("FrelkWin V4 Error: Cannot start the script editor ", 0),
              0u);
}

TEST_F(FrelkWinWindow, SavingTheLogReportsAFailure) {
    Prefer("NoExecute", "0");
    Prefer("NoHeaders", "1");
    const std::string script = directory.Write("save.frk", "LOG \"kept\";\n");
    ASSERT_TRUE(Start());
    CFrelkWinView& view = OpenAndWait(script);
    const std::string saved = directory.Path("saved.log");
    // The folders above the file do not exist, so it cannot be created there.
    const std::string unwritable = directory.Path("no/such/folder/x.log");
    // The two paths answer the two save dialogs in turn: the first save works, the second fails.
    prompts.files = {QString::fromStdString(saved), QString::fromStdString(unwritable)};
    view.OnSaveLog();
    // Every line is ended with CR LF, the last one too.
    EXPECT_EQ(directory.Read("saved.log"), " kept\r\n");
    EXPECT_TRUE(prompts.warnings.empty());
    view.OnSaveLog();
    ASSERT_EQ(prompts.warnings.size(), 1u);
    EXPECT_EQ(prompts.warnings[0].rfind(
                  "FrelkWin V4 Error: Cannot save the log to the file " + unwritable + ": ", 0),
              0u);
    // The dialog starts at the last path, which is kept even when the save failed.
    EXPECT_EQ(prompts.chosenStarts, (Lines{"", saved}));
    EXPECT_EQ(app->Preferences().saveLogFilename, unwritable);
}

TEST_F(FrelkWinWindow, PreferencesApplyToEveryViewAndRefuseANonNumber) {
    ASSERT_TRUE(Start());
    // A second window, so that the check of every view below covers more than one.
    Frame().OnNewWindow();
    ASSERT_EQ(Frame().AllViews().size(), 2u);

    // Answers the file dialog that the browse button opens from within the sheet.
    prompts.files = {"/var/log/frelk.log"};
    // Plays the user's part while the sheet is up. The fields are found by object name, so
    // renaming a widget in the sheet makes findChild return null here.
    prompts.onModal = [](QDialog& sheet) {
        sheet.findChild<QLineEdit*>("MaxLogLines")->setText("1");
        sheet.findChild<QLineEdit*>("Fontname")->setText("DejaVu Sans Mono");
        sheet.findChild<QLineEdit*>("LogFilename")->setText("/tmp/old.log");
        // The click returns only after the file dialog has been answered, so the chosen path is in
        // the edit before accept() reads it.
        sheet.findChild<QPushButton*>("LogFilenameBrowse")->click();
        sheet.accept();
    };
    Frame().OnPreferences();
    // The "..." button's dialog started at the edit's text; its choice went into the edit.
    EXPECT_EQ(prompts.chosenStarts, Lines{"/tmp/old.log"});
    EXPECT_EQ(app->Preferences().logFilename, "/var/log/frelk.log");
    for (CFrelkWinView* view : Frame().AllViews()) {
        // The entry of 1 becomes a limit of 2 in the views, while the preference is stored as
        // typed, which the profile check below confirms.
        EXPECT_EQ(view->GetLog().GetMaxLines(), 2);
    }
    EXPECT_EQ(app->Preferences().fontname, "DejaVu Sans Mono");
    TextString stored;
    ASSERT_TRUE(RegistryProfileStore(CFrelkWinApp::kProfileKey)
                    .GetString("Options", "MaxLogLines", stored));
    EXPECT_STREQ(stored.GetText(), "1");

    // Each of these fails for its own reason: no digits at all, a value above the 32-bit limit of
    // 2147483647, a fraction, and digits followed by letters.
    for (const char* refused : {"", "3000000000", "1.5", "12abc"}) {
        prompts.warnings.clear();
        prompts.onModal = [refused](QDialog& sheet) {
            sheet.findChild<QLineEdit*>("FontSize")->setText(refused);
            sheet.accept();
            // accept() must turn the entry down, so the sheet has not ended as accepted when it
            // returns.
            EXPECT_NE(sheet.result(), QDialog::Accepted);
        };
        Frame().OnPreferences();
        EXPECT_EQ(prompts.warnings, (Lines{"FrelkWin Preferences: Please enter an integer."}))
            << refused;
        // The size is still the one from before, so a refused sheet changes nothing in the
        // program.
        EXPECT_EQ(app->Preferences().fontSize, 90);
    }
}

TEST_F(FrelkWinWindow, PreferencesSheetLabelsItsFieldsAndKeepsEveryValue) {
    ASSERT_TRUE(Start());
    // Fills the preferences with recognisable values, opens the sheet and accepts it unchanged. A
    // field that the sheet fails to load or to write back makes the final comparison fail.
    PreferenceValues values;
    values.maxLogLines = 77;
    values.fontSize = 120;
    values.silentMode = values.noHeaders = values.clearLog = values.timestamp = true;
    values.startEmpty = values.noLogView = true;
    values.enableLogging = values.noExecute = values.clearView = false;
    values.logFilename = "/tmp/run.log";
    values.editor = "vi";
    values.fontname = "DejaVu Sans Mono";
    values.includeDirectory = "/inc";
    values.startCommand = "A = 1;";
    values.traceFilename = "/tmp/t.trc";
    values.traceFlags = "0000FFFF";
    app->StorePreferences(values);
    Lines labels;
    prompts.onModal = [&labels](QDialog& sheet) {
        EXPECT_EQ(UnplacedWidgets(sheet), Lines{});
        for (const QLabel* label : sheet.findChildren<QLabel*>()) {
            labels.push_back(label->text().toStdString());
        }
        sheet.accept();
    };
    Frame().OnPreferences();
    EXPECT_EQ(app->Preferences(), values);
    // Sorted so that the check does not depend on the order in which the sheet creates its labels.
    // The expected list is therefore in character order, with "(" before the letters.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (Lines{"(Trace flags must be 8 hexadecimal characters, like FFFFFFFF)",
                             "Initial command line statements:", "Log window font size:",
                             "Log window font:", "Max number of log lines:",
                             "Save log lines in this file if logging to a file is enabled:",
                             "Script editor program name:", "System trace activation flags:",
                             "System trace output file (or empty if no trace generated):",
                             "Top level directory for #include commands"}));
}

// The toolbar holds the commands used most; View's entries hide it and the status bar, which
// starts with "Ready". A script file dropped on the window opens in a window of its own.
TEST_F(FrelkWinWindow, BarsShowAndHideAndADroppedScriptOpens) {
    ASSERT_TRUE(Start());
    Lines tools;
    // The texts include the access key and, after a tab, the shortcut; separators are left out.
    for (const QAction* action : Frame().findChild<QToolBar*>("Standard")->actions()) {
        if (!action->isSeparator()) {
            tools.push_back(action->text().toStdString());
        }
    }
    EXPECT_EQ(tools, (Lines{"&New\tCtrl+N", "&Open...\tCtrl+O", "&Execute\tF2", "Ca&ncel\tCtrl+Q",
                            "&Save Log to File...\tCtrl+S", "Clear View\tDel"}));
    EXPECT_EQ(Frame().statusBar()->currentMessage(), "Ready");
    QMenu& view = *MenuEntry(*Frame().menuBar(), "&View").menu();
    // The entries are toggles and both bars start out shown, so a single trigger hides each.
    MenuEntry(view, "&Toolbar").trigger();
    MenuEntry(view, "&Status Bar").trigger();
    // isHidden and not isVisible, because the frame has not been shown in this test: its children
    // would count as not visible even without the command.
    EXPECT_TRUE(Frame().findChild<QToolBar*>("Standard")->isHidden());
    EXPECT_TRUE(Frame().statusBar()->isHidden());

    const std::string script = directory.Write("dropped.frk", "LOG \"dropped\" NOTE;\n");
    // The events below keep only a pointer to this object, so it must outlive both.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(script))});
    // In a real drag Qt delivers a drop only to a window that accepted the enter event, so
    // acceptance is checked as well as the drop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    const size_t windows = Frame().AllViews().size();
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &drop);
    ASSERT_EQ(Frame().AllViews().size(), windows + 1);
    EXPECT_EQ(View().GetTitle().toStdString(), script);
    // Lets whatever the new window started come to an end before the program is taken down.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !View().IsRunning(); }));
}

// The menus answer to their own keys and to no others, and each key runs its command.
TEST_F(FrelkWinWindow, EachKeyRunsItsCommand) {
    Prefer("NoHeaders", "1");
    Prefer("Editor", "touch");
    ASSERT_TRUE(Start());
    Frame().show();
    Frame().activateWindow();
    // Shortcuts are matched against the active window and the keys go to the widget with the
    // focus, so nothing may be pressed before the frame is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    EXPECT_EQ(MenuKeys(Frame()),
              (Lines{"Ctrl+C", "Ctrl+E", "Ctrl+F4", "Ctrl+Ins", "Ctrl+N", "Ctrl+O", "Ctrl+P",
                     "Ctrl+Q", "Ctrl+S", "Del", "F2", "F3", "F6", "Shift+F6"}));
    // Asks for the focus widget at each press, because new windows and dialogs move the focus.
    const auto press = [](const QKeySequence& key) {
        QTest::keySequence(QApplication::focusWidget(), key);
    };

    press(QKeySequence("Ctrl+N"));
    ASSERT_EQ(Frame().AllViews().size(), 2u);
    // The script loops until it is cancelled, so it is certainly running when Ctrl+Q comes.
    // NoExecute is left at its default, which holds back the run on opening but not the one that
    // F2 starts.
    const std::string script =
        directory.Write("keys.frk", "LOG \"started\" NOTE;\nWHILE TRUE;\n  SLEEP 1;\nWEND;\n");
    prompts.files = {QString::fromStdString(script)};
    press(QKeySequence("Ctrl+C"));
    CFrelkWinView& view = View();
    EXPECT_EQ(view.GetDocument().GetScriptPath(), script);
    press(QKeySequence("F2"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return HasLineWith(view, "started"); }));

    // Ctrl+Q asks before it cancels the run; without a run it does nothing.
    prompts.answer = [] { return true; };
    press(QKeySequence("Ctrl+Q"));
    EXPECT_EQ(prompts.questions,
              Lines{script + ": Do you really want to stop the currently running application ?"});
    ASSERT_TRUE(ProcessEventsUntil([&] { return !view.IsRunning(); }));
    // Pressed again with nothing running: no second question may appear, and the program must not
    // quit either.
    press(QKeySequence("Ctrl+Q"));
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(Frame().isVisible());

    prompts.files = {QString::fromStdString(directory.Path("saved.log"))};
    press(QKeySequence("Ctrl+S"));
    EXPECT_NE(directory.Read("saved.log").find(" started\r\n"), std::string::npos);
    press(QKeySequence("Ctrl+Ins"));
    EXPECT_NE(QApplication::clipboard()->text().toStdString().find(" started"), std::string::npos);
    press(QKeySequence("Del"));
    EXPECT_EQ(view.GetLineCount(), 0);

    // The editor gets the script's path.
    prompts.files = {QString::fromStdString(directory.Path("edited.frk"))};
    press(QKeySequence("Ctrl+C"));
    // The editor is touch again, so the new file shows which path it was given.
    press(QKeySequence("F3"));
    EXPECT_TRUE(directory.Exists("edited.frk"));

    std::vector<std::string> dialogs;
    // Only notes the class of each dialog and returns without accepting it.
    prompts.onModal = [&](QDialog& dialog) { dialogs.push_back(dialog.metaObject()->className()); };
    // The one prepared file name went to Ctrl+C, so this dialog gets no choice: its title is
    // recorded but no window opens. That is why closing one of the two windows below leaves
    // exactly one.
    press(QKeySequence("Ctrl+O"));
    press(QKeySequence("Ctrl+E"));
    press(QKeySequence("Ctrl+P"));
    // One title for each file dialog of the test, in the order Ctrl+C, Ctrl+S, Ctrl+C, Ctrl+O.
    EXPECT_EQ(prompts.chosenTitles, (Lines{"Enter a script filename", "Enter a log filename",
                                           "Enter a script filename", "Open"}));
    EXPECT_EQ(dialogs, (Lines{"PreferencesSheet", "QPrintDialog"}));

    press(QKeySequence("Ctrl+F4"));
    // The closed window leaves the list only once the event loop has dealt with it, hence the
    // wait.
    EXPECT_TRUE(ProcessEventsUntil([&] { return Frame().AllViews().size() == 1; }));
}

// The program ends cleanly while a script window has the focus: losing it as it goes, the view
// gives its frame the title of the script chosen last.
TEST_F(FrelkWinWindow, EndsWithTheFocusInAScriptWindow) {
    ASSERT_TRUE(Start());
    Frame().show();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    // The focus must really be in the view before the program goes, otherwise the view would have
    // none to lose.
    View().setFocus();
    ASSERT_TRUE(ProcessEventsUntil([&] { return View().hasFocus(); }));
    prompts.files = {QString::fromStdString(directory.Path("other.frk"))};
    View().OnChangeScript();
    // Destroys the program here, in the body of the test and with the focus still in the view.
    // Nothing is checked afterwards: coming through the destruction is the result.
    app.reset();
}

// Enter presses a dialog's OK button and Escape cancels it.
TEST_F(FrelkWinWindow, EnterAcceptsAndEscapeCancelsTheDialogs) {
    ASSERT_TRUE(Start());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        Lines outcomes;
        prompts.onModal = [&](QDialog& dialog) {
            // The dialog must be shown and active first, or the key would go to no widget or to
            // one outside it.
            dialog.show();
            dialog.activateWindow();
            // A failure here leaves only this lambda. The dialog then adds no outcome, so the
            // comparison of the outcomes fails too.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClick(QApplication::focusWidget(), key);
            // A key that did not close the dialog gives " open", which matches neither expected
            // outcome; result() is looked at only once the dialog is gone.
            outcomes.push_back(dialog.windowTitle().toStdString() +
                               (dialog.isVisible()                     ? " open"
                                : dialog.result() == QDialog::Accepted ? " accepted"
                                                                       : " cancelled"));
        };
        app->ShowAbout();
        Frame().OnPreferences();
        const std::string outcome = key == Qt::Key_Return ? " accepted" : " cancelled";
        EXPECT_EQ(outcomes, (Lines{"About FrelkWin" + outcome, "FrelkWin Preferences" + outcome}));
    }
}

TEST_F(FrelkWinWindow, TheMainWindowShowsARunsLog) {
    Prefer("NoExecute", "0");
    Prefer("NoHeaders", "1");
    Prefer("Fontname", "DejaVu Sans Mono");
    const std::string script =
        directory.Write("colours.frk",
                        "LOG \"A note in navy\" NOTE;\nLOG \"Success in green\" SUCCESS;\n"
                        "LOG \"An error in red\" ERROR;\nLOG \"A plain line in black\";\n");
    ASSERT_TRUE(Start());
    CFrelkWinView& view = OpenAndWait(script);
    ASSERT_EQ(LinesOf(view).size(), 4u);
    QDir().mkpath(FRELK_SCREENSHOTS);
    // grab() paints the frame into an image by itself, so the window need not be on the screen.
    const QImage image = Frame().grab().toImage();
    ASSERT_TRUE(image.save(FRELK_SCREENSHOTS "/frelkwin-main-window.png"));
    bool red = false;
    // Looks for one pixel of pure red, the colour of the ERROR line, and both loops stop at the
    // first hit.
    for (int y = 0; y < image.height() && !red; ++y) {
        for (int x = 0; x < image.width() && !red; ++x) {
            red = image.pixelColor(x, y) == QColor(255, 0, 0);
        }
    }
    EXPECT_TRUE(red);
}

TEST_F(FrelkWinWindow, AboutShowsTheApplicationBlockOnlyAfterARunNamedOne) {
    ASSERT_TRUE(Start());
    std::vector<Lines> shown;
    // Collects the text of every label, one list for each time the box is shown.
    prompts.onModal = [&](QDialog& about) {
        EXPECT_EQ(about.windowTitle().toStdString(), "About FrelkWin");
        Lines blocks;
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            blocks.push_back(label->text().toStdString());
        }
        shown.push_back(blocks);
    };
    app->ShowAbout();
    // Sets the texts directly, without a script. The first two become the name and the version at
    // the top of the added block.
    app->SetApplicationTexts({"Payroll", "2.1", "(c)", "Ann", "a@b.invalid", "today"});
    app->ShowAbout();
    ASSERT_EQ(shown.size(), 2u);
    // Two labels without an application and three with one: the engine's block is at index 1, and
    // the application's is added behind it.
    ASSERT_EQ(shown[0].size(), 2u);
    EXPECT_EQ(shown[0][1].rfind("FrelkDll\n\nVersion: 4.4\nCompiled: ", 0), 0u) << shown[0][1];
    ASSERT_EQ(shown[1].size(), 3u);
    EXPECT_EQ(shown[1][2].rfind("Payroll\n\nVersion: 2.1\n", 0), 0u);
}

TEST_F(FrelkWinWindow, TheWindowMenuListsTheOpenWindows) {
    // The "&" in the name is deliberate: in a menu text Qt takes a single one as the mark of an
    // access key, so the list has to write it twice.
    const std::string script = directory.Write("R&D.frk", "LOG \"x\";\n");
    ASSERT_TRUE(Start());
    CFrelkWinView& first = View();
    CFrelkWinView& second = OpenAndWait(script);
    const std::string escaped = directory.Path("R&&D.frk");
    // The new window's entry and its check mark may need the event loop, so the list is read again
    // until it fits.
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return WindowList(Frame()) == Lines{"&1 Frelk", "&2 " + escaped + " *"};
    })) << ::testing::PrintToString(WindowList(Frame()));

    QMenu& menu = WindowMenu(Frame());
    const QRect title = Frame().menuBar()->actionGeometry(menu.menuAction());
    menu.popup(Frame().menuBar()->mapToGlobal(title.bottomLeft()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return menu.isVisible(); }));
    QImage image = Frame().grab().toImage();
    // The open menu is a window of its own and is missing from the frame's picture, so it is
    // painted in at its place. The temporary painter ends with this statement, before the image is
    // saved.
    QPainter(&image).drawImage(Frame().mapFromGlobal(menu.pos()), menu.grab().toImage());
    QDir().mkpath(FRELK_SCREENSHOTS);
    EXPECT_TRUE(image.save(FRELK_SCREENSHOTS "/frelkwin-window-menu.png"));
    menu.hide();

    MenuEntry(menu, "&1 Frelk").trigger();
    EXPECT_EQ(&View(), &first);
    EXPECT_EQ(WindowList(Frame()), (Lines{"&1 Frelk *", "&2 " + escaped}));
    // Choosing the current window again keeps it checked.
    MenuEntry(menu, "&1 Frelk").trigger();
    EXPECT_EQ(WindowList(Frame()), (Lines{"&1 Frelk *", "&2 " + escaped}));

    // A window closed in the background leaves the list too. It is closed from the event loop,
    // as its close box would, so that it is deleted there.
    QTimer::singleShot(0, second.parentWidget(), &QWidget::close);
    // Each try reads the menu afresh, so no action of the closed window is kept from an earlier
    // look.
    EXPECT_TRUE(ProcessEventsUntil([&] { return WindowList(Frame()) == Lines{"&1 Frelk *"}; }))
        << ::testing::PrintToString(WindowList(Frame()));
    EXPECT_EQ(&View(), &first);
}

// The Script menu shows only while a window is open. Each new window opens a step further down
// and right than the one before, the ninth at the top left again.
TEST_F(FrelkWinWindow, NewWindowsCascadeAndTheScriptMenuNeedsOne) {
    Prefer("StartEmpty", "1");
    ASSERT_TRUE(Start());
    // Held by reference across the openings, so it is this same entry that has to become visible,
    // not a replacement.
    const QAction& scriptMenu = MenuEntry(*Frame().menuBar(), "&Script");
    EXPECT_FALSE(scriptMenu.isVisible());
    for (int window = 0; window < 9; ++window) {
        Frame().NewDocument();
    }
    EXPECT_TRUE(scriptMenu.isVisible());
    const QList<QMdiSubWindow*> windows =
        qobject_cast<QMdiArea*>(Frame().centralWidget())->subWindowList();
    ASSERT_EQ(windows.size(), 9);
    // The step is measured from the second window instead of being written down here, as it
    // depends on the size of the window frames. The fourth window, index 3, must then stand at
    // three steps in both directions.
    const int step = windows[1]->pos().x();
    EXPECT_GT(step, 0);
    for (int window = 0; window < 8; ++window) {
        EXPECT_EQ(windows[window]->pos(), QPoint(window * step, window * step)) << window;
    }
    EXPECT_EQ(windows[8]->pos(), QPoint(0, 0));
}

TEST_F(FrelkWinWindow, ArrangeIconsLinesUpTheMinimisedWindowsAlongTheBottom) {
    ASSERT_TRUE(Start());
    Frame().NewDocument();
    Frame().NewDocument();
    auto* area = qobject_cast<QMdiArea*>(Frame().centralWidget());
    ASSERT_NE(area, nullptr);
    // Three windows: the one from the start and the two new ones. The first and last are
    // minimised, while the middle one stays open to show that arranging leaves it alone.
    const QList<QMdiSubWindow*> windows = area->subWindowList();
    ASSERT_EQ(windows.size(), 3);
    windows[0]->showMinimized();
    windows[2]->showMinimized();
    // Moved away from the bottom edge, so that the command has something to put right.
    windows[0]->move(40, 30);
    windows[2]->move(60, 50);
    const QRect open = windows[1]->geometry();

    MenuEntry(WindowMenu(Frame()), "&Arrange Icons").trigger();
    const QRect left = windows[0]->geometry();
    const QRect right = windows[2]->geometry();
    const int bottom = area->viewport()->height();
    // QRect's bottom() and right() name the last pixel inside, hence the + 1: a window that ends a
    // viewport 400 high has a bottom() of 399.
    EXPECT_EQ(left.bottom() + 1, bottom);
    EXPECT_EQ(right.bottom() + 1, bottom);
    EXPECT_EQ(left.left(), 0);
    EXPECT_EQ(right.left(), left.right() + 1);
    EXPECT_EQ(windows[1]->geometry(), open);

    // Where a row has no room for the next one, it goes on a row above.
    Frame().resize(left.width() * 3 / 2, Frame().height());
    // The frame is now one and a half icons wide, so one fits in a row and two do not: with icons
    // of 200, a width of 300 is less than 400. The viewport takes its new size only when the
    // events are handled.
    ASSERT_TRUE(ProcessEventsUntil([&] { return area->viewport()->width() < 2 * left.width(); }))
        << area->viewport()->width();
    Frame().OnArrangeIcons();
    const int newBottom = area->viewport()->height();
    EXPECT_EQ(windows[0]->geometry().topLeft(), QPoint(0, newBottom - left.height()));
    // The second icon sits exactly one icon height above the first, at the left edge again.
    EXPECT_EQ(windows[2]->geometry().topLeft(), QPoint(0, newBottom - 2 * left.height()));
}

}  // namespace
