/*
 * Drives the FrelkApp window inside the test process, by menu commands, view keys and control
 * files, and compares the view's coloured lines, the menus and the recorded prompts with what is
 * expected. The fixture registers an engine server, writes the control file into a temporary
 * directory and hands its path to InitInstance. A run only begins when its command is triggered
 * and its lines arrive through Qt events, so the tests handle events until a line or an end line
 * shows. Prompts are answered at once by RecordingPrompts, so no message box holds a test up. The
 * last test sets up the same parts without the fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FrelkBuildInfo.h"
#include "foundation/MultiTaskingBase.h"
#include "frelkapp/RecordingPrompts.h"
#include "programs/windowed/frelkapp/ApplicationAboutDialog.h"
#include "programs/windowed/frelkapp/CFrelkAppApp.h"
#include "programs/windowed/frelkapp/CFrelkAppDoc.h"
#include "programs/windowed/frelkapp/CFrelkAppView.h"
#include "programs/windowed/frelkapp/CMainFrame.h"
#include "programs/windowed/frelkapp/FrelkAppCommands.h"
#include "programs/windowed/frelkapp/QtFrelkAppPrompts.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"
#include "windowed/ColouredLines.h"
#include "windowed/EngineServerRegistration.h"
#include "windowed/MenuKeys.h"
#include "windowed/WhenModalShows.h"

namespace {

using Lines = std::vector<std::string>;

// Built from the version constant, so the expected titles follow a change of version.
const std::string kProgramTitle = std::string("FrelkApp V") + kFrelkVersion;
// In the form that ColouredLines gives: six hex digits of colour, a blank, then the text. Dropping
// the first 7 characters therefore leaves the end line as a saved log holds it.
const std::string kRunEnd = "0000FF " + std::string(CFrelkAppView::kRunEndLength, '=');

// Handles the window's events until the condition holds; false when it does not within 20 s.
bool ProcessEventsUntil(const std::function<bool()>& condition) {
    // A single-shot timer is no longer active once it has fired, so isActive() tells whether time
    // is left.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(20000);
    // Wakes the loop now and then, for conditions that change on another thread.
    QTimer tick;
    tick.start(10);
    // The condition is asked before any waiting, so one that holds already costs no event. It is
    // asked again after each batch of events and must bear being called many times.
    while (!condition() && limit.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Asked once more, so that a condition met by the very last events counts although the limit
    // has run out.
    return condition();
}

class FrelkAppWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        MultiTaskingBase::ClearEvents();
        // The registry member is constructed before SetUp runs, so the registration is made with
        // the temporary registry in place. A failed assertion here keeps the test body from
        // running.
        ASSERT_EQ(RegisterEngineServer(FRELK_FAKE_ENGINE), platform::S_OK);
    }

    // Starts FrelkApp with the arguments; the control file, when given, is written first.
    bool Start(const std::vector<std::string>& arguments) {
        // The first element takes the place of the program's name, as in main, so the real
        // arguments begin at index 1.
        std::vector<const char*> argv{"FrelkApp"};
        for (const std::string& argument : arguments) {
            // Only pointers are stored: they stay valid as long as the caller's strings, which is
            // to the end of this call.
            argv.push_back(argument.c_str());
        }
        // A test may start twice. The new application is then built before the old one is
        // destroyed, and both are given the same prompts, whose records go on growing.
        application = std::make_unique<CFrelkAppApp>(prompts);
        return application->InitInstance(static_cast<int>(argv.size()), argv.data());
    }
    bool StartWith(const std::string& controlFile) {
        // The path is kept in a member, so a test can still name the file after the start.
        controlPath = directory.Write("app.ctl", controlFile);
        return Start({controlPath});
    }

    // Needs a Start before it, since the application pointer is null until then; the same goes for
    // View() and what is built on it.
    CMainFrame& Frame() { return application->GetMainFrame(); }
    CFrelkAppView& View() { return application->GetView(); }
    Lines ViewLines() { return ColouredLines(View()); }
    bool ViewShows(const std::string& line) {
        // Reads the view afresh in every round and wants the whole line, colour included: "000000
        // started" does not match the same text in red.
        return ProcessEventsUntil([&] {
            const Lines lines = ViewLines();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    }
    size_t RunEnds() {
        const Lines lines = ViewLines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), kRunEnd));
    }
    bool WaitForRunEnds(size_t runs) {
        // At least that many, so a further run that ends meanwhile does not make the wait fail.
        return ProcessEventsUntil([&] { return RunEnds() >= runs; });
    }
    // Applications are numbered from 5000 in the order of the control file, and invisible ones
    // count too: with a hidden, a grey and a main entry, the main one is 5002.
    QAction* Command(int32_t commandId) { return Frame().FindCommand(commandId); }
    static void SaveScreenshot(QWidget& widget, const std::string& name) {
        const std::filesystem::path folder = FRELK_SCREENSHOTS;
        std::filesystem::create_directories(folder);
        // grab() paints the widget into an image by itself. A picture that cannot be saved fails
        // the test but does not stop it.
        EXPECT_TRUE(widget.grab().save(QString::fromStdString((folder / name).string())));
    }

    // The order matters: members are destroyed from the last to the first, so the application goes
    // while its prompts, the directory and the registry still exist.
    TemporaryRegistry registry;
    TempDirectory directory;
    RecordingPrompts prompts;
    std::string controlPath;
    std::unique_ptr<CFrelkAppApp> application;
};

TEST_F(FrelkAppWindowTest, WithoutAControlFileTheUsageIsShown) {
    EXPECT_FALSE(Start({}));
    ASSERT_EQ(prompts.messages.size(), 1u);
    // rfind with position 0 can only match at the start, so this asks whether the message begins
    // with the text; what follows in the usage is left open.
    EXPECT_EQ(prompts.messages[0].rfind(kProgramTitle +
                                            " Command Line Format|Call the program like this:\n"
                                            "   FrelkApp -z traceflags #tracefile ctlfile\n",
                                        0),
              0u)
        << prompts.messages[0];
    EXPECT_EQ(prompts.icons[0], FrelkAppPrompts::Icon::None);

    EXPECT_FALSE(Start({"-x", "app.ctl"}));
    // The records of both starts are in one list, so the second message has index 1. at() throws
    // if it was not shown, where [] would read past the end.
    EXPECT_EQ(prompts.messages.at(1), kProgramTitle +
                                          " Error|FrelkApp Error: illegal options specified: "
                                          "Illegal option starting with: -x app.ctl");
    EXPECT_EQ(prompts.icons.at(1), FrelkAppPrompts::Icon::Warning);
}

TEST_F(FrelkAppWindowTest, ATraceFileWithoutAMaskIsNotTaken) {
    const std::string path = directory.Write("app.ctl", "SCRIPT=/s.frk\n");
    ASSERT_TRUE(Start({"#" + directory.Path("t.trc"), path}));
    EXPECT_EQ(application->GetTrace().fileName, "");
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front();
}

// A trace file that is no place for a trace (a FIFO, whose reader FrelkApp would wait for when
// it writes the trace) is not taken, by FrelkApp nor its runs, and FrelkApp says why.
TEST_F(FrelkAppWindowTest, ATraceFileThatIsAFifoIsNotTakenAndFrelkAppSaysWhy) {
    const std::string fifo = directory.Path("t.trc");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string path = directory.Write("app.ctl", "SCRIPT=/s.frk\n");
    // The mask is given this time, so only the kind of file can keep the name out. The start
    // itself still succeeds: the refused trace costs a warning, not the program.
    ASSERT_TRUE(Start({"-z", "FFFFFFFF", "#" + fifo, path}));
    EXPECT_EQ(application->GetTrace().fileName, "");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0],
              kProgramTitle + "|Trace file not written: " + fifo + " is a FIFO");
    EXPECT_EQ(prompts.icons[0], FrelkAppPrompts::Icon::Warning);
}

TEST_F(FrelkAppWindowTest, AMenuRunShowsItsLinesInColourThenABlueEndLine) {
    ASSERT_TRUE(
        StartWith("TITLE=Tools\nSCRIPT=/s.frk\nNAME=Demo\nKEY=F2\n"
                  "ARG=;L1:Note line;L2:Success line;L3:Error line;L0:Plain line;L0:\n"));
    EXPECT_EQ(View().GetTitle().toStdString(), "Tools - Demo");
    // The view has its title right after the start, while the frame's is waited for with events
    // being handled.
    EXPECT_TRUE(ProcessEventsUntil([&] { return Frame().windowTitle() == "Tools - Demo"; }));
    ASSERT_EQ(Frame().GetApplicationsMenu()->actions().size(), 1);
    // Qt shows the text after the tab in the menu's key column without making a shortcut of it.
    EXPECT_EQ(Command(5000)->text().toStdString(), "Demo\tF2");
    EXPECT_TRUE(Command(5000)->isChecked());
    // The keys are the view's: no menu entry answers to one.
    EXPECT_TRUE(MenuKeys(Frame()).empty()) << MenuKeys(Frame()).front();
    Command(5000)->trigger();
    ASSERT_TRUE(WaitForRunEnds(1));
    // L1 gives navy, L2 green, L3 red and L0 black. The empty L0 shows as a line of one blank,
    // hence two blanks after its colour: the separator and the text.
    EXPECT_EQ(ViewLines(), (Lines{"000080 Note line", "008000 Success line", "FF0000 Error line",
                                  "000000 Plain line", "000000  ", kRunEnd}));
    EXPECT_TRUE(Command(5000)->isEnabled());
    EXPECT_TRUE(Command(FrelkAppCommands::kExit)->isEnabled());
    SaveScreenshot(Frame(), "frelkapp-run.png");
}

TEST_F(FrelkAppWindowTest, WhileAnApplicationRunsItCannotBeRunAgainNorTheWindowClosed) {
    // The C step keeps the run going until it is cancelled, which gives the test time to look at
    // the window meanwhile.
    ASSERT_TRUE(StartWith("TITLE=Tools\nSCRIPT=/s.frk\nKEY=F2\nARG=;L0:started;C\n"));
    Command(5000)->trigger();
    ASSERT_TRUE(ViewShows("000000 started"));
    // Without this call the states read below could still be those from before the run.
    Frame().UpdateCommandStates();
    EXPECT_FALSE(Command(5000)->isEnabled());
    EXPECT_FALSE(Command(FrelkAppCommands::kExit)->isEnabled());
    EXPECT_TRUE(Command(FrelkAppCommands::kCancelApplication)->isEnabled());
    // This must not begin a second run; the list compared after the cancelling, with one "started"
    // and one end line, would show it.
    QTest::keyClick(&View(), Qt::Key_F2);
    QCoreApplication::processEvents();

    Frame().close();
    EXPECT_TRUE(Frame().isVisible());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0],
              "Tools Not Finished|An application is still running. You have to cancel the "
              "current application before the window can be closed.");
    EXPECT_EQ(prompts.icons[0], FrelkAppPrompts::Icon::Question);

    // Ctrl+Q reaches the view and cancels the run, which then still writes its end line after the
    // red one.
    QTest::keyClick(&View(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(WaitForRunEnds(1));
    EXPECT_EQ(ViewLines(), (Lines{"000000 started", "FF0000 Cancelled", kRunEnd}));
    EXPECT_TRUE(Command(5000)->isEnabled());

    Frame().close();
    EXPECT_TRUE(ProcessEventsUntil([&] { return !Frame().isVisible(); }));
    // Still the one message of the refused close: with no run left, closing asks nothing.
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(FrelkAppWindowTest, WithoutAnEngineTheViewShowsACOMError) {
    // Registers a path in the temporary directory where no library lies. Registering succeeds all
    // the same, so the failure shows only when the engine is to be created.
    ASSERT_EQ(RegisterEngineServer(directory.Path("libFrelkDll.so")), platform::S_OK);
    ASSERT_TRUE(StartWith("SCRIPT=/s.frk\n"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return View().GetLineCount() > 0; }));
    EXPECT_EQ(ViewLines().at(0).rfind("FF0000 COM Error: Cannot create Frelk COM object", 0), 0u)
        << ViewLines().at(0);
}

TEST_F(FrelkAppWindowTest, FunctionKeysRunInvisibleEntriesButNotInactiveOnes) {
    ASSERT_TRUE(
        StartWith("SCRIPT=/hidden.frk\nINVISIBLE=TRUE\nKEY=F3\nARG=;L0:hidden ran\n"
                  "SCRIPT=/grey.frk\nINACTIVE=TRUE\nKEY=F4\nARG=;L0:grey ran\n"
                  "SCRIPT=/main.frk\nDEFAULT=TRUE\nARG=;L0:main ran\n"));
    // Three entries but two menu lines: the invisible one is left out, while the inactive one is
    // listed and disabled.
    ASSERT_EQ(Frame().GetApplicationsMenu()->actions().size(), 2);
    EXPECT_FALSE(Command(5001)->isEnabled());
    QTest::keyClick(&View(), Qt::Key_F4);
    // Gives a run wrongly begun by F4 the chance to show before the checks. The mark staying on
    // 5002 tells that the key did not choose the inactive entry.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Command(5002)->isChecked());
    EXPECT_FALSE(Command(5001)->isChecked());
    QTest::keyClick(&View(), Qt::Key_F3);
    ASSERT_TRUE(WaitForRunEnds(1));
    EXPECT_EQ(ViewLines(), (Lines{"000000 hidden ran", kRunEnd}));
    // Running the hidden entry made it the current one, so the default entry has lost its mark.
    EXPECT_FALSE(Command(5002)->isChecked());

    QTest::keyClick(&View(), Qt::Key_Delete);
    EXPECT_EQ(View().GetLineCount(), 0);
}

TEST_F(FrelkAppWindowTest, AControlFileAScriptAsksForIsLoadedAfterTheRun) {
    const std::string second =
        directory.Write("second.ctl",
                        "TITLE=Second\nMAXLOGLINES=3\nSCRIPT=/b.frk\nAUTORUN=TRUE\n"
                        "ARG=;W:frelkapp_get_ctl_file;L0:autorun\n");
    ASSERT_TRUE(StartWith("SCRIPT=/a.frk\nARG=;W:FRELKAPP_SET_CTL_FILE=" + second + ";L0:asked\n"));
    Command(5000)->trigger();
    // The second run alone writes three lines, the answer, "autorun" and the end line, and
    // MAXLOGLINES is 3; so "asked" and the first run's end line are no longer there.
    const Lines expected{"000000 answer result=" + second + " status=OK", "000000 autorun",
                         kRunEnd};
    EXPECT_TRUE(ProcessEventsUntil([&] { return ViewLines() == expected; }))
        << "the second file keeps three lines";
    EXPECT_EQ(application->GetDocument().GetControlFileName(), second);
    // Without a NAME, an application goes by its script's file name: /b.frk becomes "b".
    EXPECT_EQ(View().GetTitle().toStdString(), "Second - b");
    EXPECT_EQ(Frame().GetHelpMenu()->actions().at(0)->text().toStdString(), "About Second...");
    // The menu offers the second file's application alone: none of the first file's stays.
    const QList<QAction*> offered = Frame().GetApplicationsMenu()->actions();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.front()->text().toStdString(), "b");
}

TEST_F(FrelkAppWindowTest, AboutAndHelpNameEveryApplication) {
    ASSERT_TRUE(
        StartWith("TITLE=Tools\nABOUT=Made for tests\nSCRIPT=/a.frk\nHELP=/h/a.CHM\n"
                  "SCRIPT=/b.frk\nINVISIBLE=TRUE\nHELP=/h/b.hlp\nHELPNAME=Manual\n"));
    const QList<QAction*> help = Frame().GetHelpMenu()->actions();
    // The about entry, a separator and two help entries: the invisible application has its help
    // listed too.
    ASSERT_EQ(help.size(), 4);
    EXPECT_EQ(help[0]->text().toStdString(), "About Tools...");
    EXPECT_TRUE(help[1]->isSeparator());
    EXPECT_EQ(help[2]->text().toStdString(), "a help...");
    EXPECT_EQ(help[3]->text().toStdString(), "Manual...");
    help[2]->trigger();
    help[3]->trigger();
    // The file's ending decides the kind of help, whatever its case: .CHM opens as HTML help and
    // .hlp does not.
    EXPECT_EQ(prompts.helps, (Lines{"/h/a.CHM html", "/h/b.hlp plain"}));

    help[0]->trigger();
    EXPECT_EQ(prompts.aboutTitle, "Tools");
    // Looked up in parts, because the text between and after them, such as the compile time, is
    // not fixed.
    for (const std::string& part :
         Lines{"Made for tests\r\n", "\r\na\r\nScript: /a.frk", "\r\nb\r\nScript: /b.frk",
               "\r\nFrelkDll Vfake\r\n", "\r\n" + kProgramTitle + "\r\nCompiled: "}) {
        EXPECT_NE(prompts.aboutText.find(part), std::string::npos) << part;
    }
    // The recording prompts open no box, so the dialog is built here from the title and text they
    // were given.
    ApplicationAboutDialog about(QString::fromStdString(prompts.aboutTitle),
                                 QString::fromStdString(prompts.aboutText));
    EXPECT_EQ(about.windowTitle().toStdString(), "About Tools");
    EXPECT_EQ(about.GetInformationText().toStdString().rfind("Made for tests\n---", 0), 0u);
    about.show();
    SaveScreenshot(about, "frelkapp-about.png");

    // Enter presses OK; Escape closes the box as well.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        about.show();
        about.activateWindow();
        // Until the window is active there may be no focus widget to send the key to.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_FALSE(about.isVisible()) << key;
        EXPECT_EQ(about.result(), key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST_F(FrelkAppWindowTest, AFailedLogSaveIsReported) {
    ASSERT_TRUE(StartWith("SCRIPT=/a.frk\nAUTORUN=TRUE\nARG=;L0:line\n"));
    ASSERT_TRUE(WaitForRunEnds(1));
    prompts.saveAnswer = QString::fromStdString(directory.Path("no/such/dir/x.log"));
    // A disabled QAction ignores trigger(), so the save command must have its current state first.
    Frame().UpdateCommandStates();
    Command(FrelkAppCommands::kSaveLog)->trigger();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], kProgramTitle + "|Cannot save the log in the file " +
                                       directory.Path("no/such/dir/x.log"));
    prompts.saveAnswer = QString::fromStdString(directory.Path("x.log"));
    Command(FrelkAppCommands::kSaveLog)->trigger();
    // The log is saved without colours and with CR LF after each line, the last included.
    EXPECT_EQ(directory.Read("x.log"), "line\r\n" + kRunEnd.substr(7) + "\r\n");
}

TEST_F(FrelkAppWindowTest, ALogOfItsEndLineAloneIsSaved) {
    // With no ARG the run logs nothing of its own, which leaves the end line as the view's only
    // line; that must be enough for saving to be offered.
    ASSERT_TRUE(StartWith("SCRIPT=/a.frk\nAUTORUN=TRUE\n"));
    ASSERT_TRUE(WaitForRunEnds(1));
    ASSERT_EQ(View().GetLineCount(), 1);
    prompts.saveAnswer = QString::fromStdString(directory.Path("end.log"));
    Frame().UpdateCommandStates();
    Command(FrelkAppCommands::kSaveLog)->trigger();
    EXPECT_EQ(directory.Read("end.log"), kRunEnd.substr(7) + "\r\n");
}

TEST(QtFrelkAppPromptsTest, TheLogIsSavedThroughADialogForLogFilesOrAnyFile) {
    QStringList filters;
    QString suffix;
    // Set up before the call, because AskSaveLogFile returns only when its dialog closes; the
    // function runs inside that wait and closes it.
    const WhenModalShows cancel([&](QDialog& dialog) {
        // Casting to a reference throws if some other kind of dialog shows, so a wrong dialog is
        // not taken for the file dialog.
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        filters = files.nameFilters();
        suffix = files.defaultSuffix();
        files.reject();
    });
    QtFrelkAppPrompts prompts;
    EXPECT_EQ(prompts.AskSaveLogFile(nullptr), QString());
    EXPECT_EQ(filters, QStringList({"Log files (*.log)", "All files (*.*)"}));
    EXPECT_EQ(suffix, "log");
}

// The engine built beside the test program runs the application the control file starts.
TEST(FrelkAppWithTheEngine, AnAutoRunApplicationWritesItsOutputAndLog) {
    TemporaryRegistry registry;
    TempDirectory directory;
    MultiTaskingBase::ClearEvents();
    // The second statement logs the status and the result of the host command, joined by a blank.
    // The expected line is thus "OK " and the control file's path, which shows that the script
    // reached the window and got an answer.
    const std::string script = directory.Write(
        "hello.frk",
        "LOG \"Hello from the script\" NOTE;\n"
        "WINHOST \"frelkapp_get_ctl_file\" STATUS S RESULT R;\nLOG S & \" \" & R;\n");
    const std::string log = directory.Path("engine.log");
    const std::string control = directory.Write(
        "app.ctl", "QUIET=TRUE\nLOGFILE=" + log + "\nSCRIPT=" + script + "\nAUTORUN=TRUE\n");
    RecordingPrompts prompts;
    CFrelkAppApp application(prompts);
    const char* argv[] = {"FrelkApp", control.c_str()};
    ASSERT_TRUE(application.InitInstance(2, argv));
    ASSERT_TRUE(ProcessEventsUntil([&] {
        const Lines lines = ColouredLines(application.GetView());
        return std::find(lines.begin(), lines.end(), kRunEnd) != lines.end();
    }));
    EXPECT_EQ(ColouredLines(application.GetView()),
              (Lines{"000080 Hello from the script", "000000 OK " + control, kRunEnd}));
    // The file is searched for both texts and not compared whole, so whatever else the engine
    // writes around them does not matter.
    const std::string logged = ReadFileBytes(log);
    EXPECT_NE(logged.find("Hello from the script"), std::string::npos) << logged;
    EXPECT_NE(logged.find("OK " + control), std::string::npos) << logged;
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front();
}

}  // namespace
