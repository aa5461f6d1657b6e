#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gui/ScriptedObserver.h"
#include "platform/dispatch/DispatchException.h"
#include "programs/windowed/CFrelk.h"
#include "programs/windowed/EngineEvents.h"
#include "programs/windowed/ExecutionWindow.h"
#include "programs/windowed/MessageColour.h"
#include "support/BlockedThread.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"
#include "support/ThreadSeconds.h"
#include "windowed/ColouredLines.h"
#include "windowed/EngineServerRegistration.h"
#include "windowed/RunRecorder.h"

namespace {

using Messages = std::vector<std::string>;

TEST(MessageColour, FollowsTheMessageType) {
    EXPECT_EQ(MessageColour(1), OutputRgb(0, 0, 128));
    EXPECT_EQ(MessageColour(2), OutputRgb(0, 128, 0));
    EXPECT_EQ(MessageColour(3), OutputRgb(255, 0, 0));
    EXPECT_EQ(MessageColour(0), OutputRgb(0, 0, 0));
    EXPECT_EQ(MessageColour(4), OutputRgb(0, 0, 0));
    EXPECT_EQ(MessageColour(-1), OutputRgb(0, 0, 0));
}

// The user cancels while the engine is handing the view a line: the view, waiting inside the
// engine's cancel for the script to stop, does not wait for the run that waits for it.
TEST(EngineRun, CancelWhileLinesArriveStopsTheScript) {
    TemporaryRegistry registry;
    RunRecorder view;
    view.onLine = [](RunRecorder& recorder) {
        if (recorder.GetLineCount() == 3) {
            recorder.task->Cancel();
        }
    };
    const Messages messages = view.Run("-q FOR I = 1 TO 100000000; LOG \"line \" & I; NEXT;");
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(Messages(messages.begin(), messages.begin() + 3),
              (Messages{"1018 line 1", "1018 line 2", "1018 line 3"}));
    EXPECT_EQ(messages.back(), "1022 ");
}

// The engine's lines wait for the view only once ExecutionWindow::kMostQueued of them wait: a
// script that logs is not held up line by line. The view takes them in order, in their colours.
TEST(ExecutionWindow, QueuesLinesWithoutWaitingForTheViewUpToItsBound) {
    RunRecorder view;
    view.SetMaxLines(3);
    ExecutionWindow window(view, view, false);
    const size_t lines = ExecutionWindow::kMostQueued + 3;  // the last of message type 3
    std::atomic<size_t> sent{0};
    std::atomic<pid_t> engineThread{0};
    std::thread engine([&] {
        engineThread = CurrentThreadId();
        for (size_t line = 1; line <= lines; ++line) {
            window.OnLogMessage(static_cast<int32_t>(line % 4), "line " + std::to_string(line));
            ++sent;
        }
        window.SendCommand(ScriptRunTarget::kRunEnded, QString());
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(sent == ExecutionWindow::kMostQueued && IsThreadBlocked(engineThread)) &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(sent, ExecutionWindow::kMostQueued) << "the view has taken no line yet";
    view.running = true;
    EXPECT_TRUE(view.HandleMessagesUntilEnd(60000));
    engine.join();
    ASSERT_EQ(view.messages.size(), lines + 1);
    EXPECT_EQ(view.messages[0], "1020 line 1");
    EXPECT_EQ(view.messages[3], "1018 line 4");
    EXPECT_EQ(view.messages[lines - 1], "1019 line " + std::to_string(lines));
    EXPECT_EQ(ColouredLines(view), (Messages{"000080 line " + std::to_string(lines - 2),
                                             "008000 line " + std::to_string(lines - 1),
                                             "FF0000 line " + std::to_string(lines)}));
}

// Records the events of the engine on the calling thread.
class RecordedEvents : public EngineEvents {
public:
    void OnLogMessage(int32_t messageType, const std::string& logLine) override {
        events.push_back(std::to_string(messageType) + " " + logLine);
    }
    void OnWinHost(const std::string& command, const std::string& valueText,
                   int32_t listLineCount) override {
        events.push_back("winhost " + command + " " + valueText + " " +
                         std::to_string(listLineCount));
    }
    Messages events;
};

// The runs meet the fake engine, registered under the engine's class in a private registry.
class FakeEngineRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RegisterEngineServer(FRELK_FAKE_ENGINE), platform::S_OK); }

    TemporaryRegistry registry;
    RunRecorder view;
};

TEST_F(FakeEngineRun, LinesArriveInOrderWithTheirTypesColours) {
    EXPECT_EQ(view.Run("L1:note;L2:success;L3:error;L0:plain;L7:other"),
              (Messages{"1020 note", "1021 success", "1019 error", "1018 plain", "1018 other",
                        "info Fake application", "1022 "}));
    EXPECT_EQ(ColouredLines(view), (Messages{"000080 note", "008000 success", "FF0000 error",
                                             "000000 plain", "000000 other"}));
}

TEST_F(FakeEngineRun, NoLogViewLetsOnlyErrorsAndFailuresThrough) {
    EXPECT_EQ(view.Run("L1:note;L3:error;L0:plain;L2:success;X:broken", true),
              (Messages{"1019 error", "1019 broken", "1022 "}));
}

TEST_F(FakeEngineRun, AFailureGivesExactlyOneRedLineBeforeTheEnd) {
    EXPECT_EQ(view.Run("L0:before;X:the script broke;L0:never"),
              (Messages{"1018 before", "1019 the script broke", "1022 "}));
}

TEST_F(FakeEngineRun, WinHostIsIgnored) {
    EXPECT_EQ(view.Run("W:FRELKAPP_GET_CTL_FILE;L0:after"),
              (Messages{"1018 after", "info Fake application", "1022 "}));
}

TEST_F(FakeEngineRun, ALongFailureIsCut) {
    const std::string text(3000, 'e');
    const Messages messages = view.Run("X:" + text);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "1019 " + text.substr(0, ScriptRunTask::kMaxFailureText));
}

TEST_F(FakeEngineRun, CancelReachesTheRunningEngine) {
    view.onLine = [](RunRecorder& recorder) {
        if (recorder.GetLineCount() == 1) {
            recorder.task->Cancel();
        }
    };
    EXPECT_EQ(view.Run("L0:started;C;L0:after"),
              (Messages{"1018 started", "1019 Cancelled", "1018 after", "info Fake application",
                        "1022 "}));
}

// The cancel comes while the engine still sets up its run and ignores it: it is repeated until
// the run takes it.
TEST_F(FakeEngineRun, CancelBeforeTheRunIsSetUpStillStopsIt) {
    view.onLine = [](RunRecorder& recorder) {
        if (recorder.GetLineCount() == 1) {
            recorder.task->Cancel();
        }
    };
    EXPECT_EQ(view.Run("L0:started;S;C"),
              (Messages{"1018 started", "1019 Cancelled", "info Fake application", "1022 "}));
}

TEST(EngineRun, AControlThatCannotBeCreatedEndsTheRunWithARedLine) {
    TemporaryRegistry registry;
    TempDirectory directory;
    ASSERT_EQ(RegisterEngineServer(directory.Path("libFrelkDll.so")), platform::S_OK);
    RunRecorder view;
    const Messages messages = view.Run("L0:never");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("1019 Cannot create Frelk COM object: ", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1], "1022 ");
    EXPECT_EQ(ColouredLines(view).at(0).substr(0, 6), "FF0000");
    EXPECT_FALSE(view.running);
}

// The engine built beside the test program runs a real script.
TEST(EngineRun, TheEngineRunsAScriptIntoTheView) {
    TemporaryRegistry registry;
    TempDirectory directory;
    const std::string script = directory.Write(
        "colours.frk",
        "LOG \"first\" NOTE;\nLOG \"second\" SUCCESS;\nLOG \"third\" ERROR;\nLOG \"fourth\";\n");
    RunRecorder view;
    EXPECT_EQ(
        view.Run("-q @\"" + script + "\""),
        (Messages{"1020 first", "1021 second", "1019 third", "1018 fourth", "info ", "1022 "}));
    EXPECT_EQ(ColouredLines(view),
              (Messages{"000080 first", "008000 second", "FF0000 third", "000000 fourth"}));
}

// Twenty thousand lines of a real script reach a shown view, in order and in their colours, the
// view keeping its newest MaxLines: the view takes them in batches and draws at most ten times
// a second, where drawing line by line took the user-interface thread minutes.
TEST(EngineRun, ThousandsOfLinesReachAShownViewAtOnce) {
    TemporaryRegistry registry;
    TempDirectory directory;
    const std::string script = directory.Write(
        "many.frk",
        "FOR I = 1 TO 5000;\n  LOG \"note \" & I NOTE;\n  LOG \"success \" & I SUCCESS;\n"
        "  LOG \"error \" & I ERROR;\n  LOG \"plain \" & I;\nNEXT;\n");
    RunRecorder view;
    view.SetMaxLines(1000);
    view.resize(400, 300);
    view.show();
    const double cpuBefore = ThreadSeconds();
    const Messages messages = view.Run("-q @\"" + script + "\"");
    EXPECT_LT(ThreadSeconds() - cpuBefore, 10.0);
    ASSERT_EQ(messages.size(), 20002u);
    EXPECT_EQ(messages[4], "1020 note 2");
    EXPECT_EQ(messages[19999], "1018 plain 5000");
    const Messages lines = ColouredLines(view);
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front(), "000080 note 4751");
    EXPECT_EQ(Messages(lines.end() - 4, lines.end()),
              (Messages{"000080 note 5000", "008000 success 5000", "FF0000 error 5000",
                        "000000 plain 5000"}));
}

// A windowed host runs a script on a thread of its own while the user-interface thread runs
// the application's loop: the object editor the script opens is shown on that thread, worked
// there, and the script goes on with what the user entered once the editor has ended.
TEST(EngineRun, AScriptOpensTheObjectEditorFromItsOwnThread) {
    TemporaryRegistry registry;
    TempDirectory directory;
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    const std::thread::id guiThread = std::this_thread::get_id();
    observer.OnWindow([guiThread](platform::GuiWindowProbe& window) {
        EXPECT_EQ(std::this_thread::get_id(), guiThread) << "the editor is the GUI thread's";
        EXPECT_TRUE(window.ShowsText("Person"));
        EXPECT_TRUE(window.TypeText(0, "Jones"));
        EXPECT_TRUE(window.ClickButton("Done"));
    });
    const std::string script = directory.Write(
        "edit.frk",
        "CONSOLEMODE FALSE;\nOBJ CREATE O POOL \"P\" SET FIELD \"NAME\" TO \"Smith\";\n"
        "D = \"FRAME TITLE=Person\"; D(2) = \"EDIT FIELD=NAME LABEL=Name\";\n"
        "D(3) = \"BUTTON LABEL=Done EXIT\";\nOBJ EDIT O DIALOG D STATUS S;\n"
        "OBJ GET O FIELD \"NAME\" TO N;\nLOG S & \" \" & N;\n");
    RunRecorder view;
    EXPECT_EQ(view.Run("-q @\"" + script + "\""), (Messages{"1018 OK Jones", "info ", "1022 "}));
    EXPECT_EQ(observer.windowsShown, 1);
}

// The user cancels a run that shows a window (the INPUT dialog, a TREE, a POPUP box that a
// loop shows again and again, the first of a template's two POPUP boxes): the user-interface
// thread, the windows' thread, waits inside the cancel for the run, so the windows close at
// once, a show the run asks for after the stop does not wait for that thread, and the run ends
// within a second, not after the cancel's wait for it has given up. The box is modal to
// nothing, so that the program's Cancel can be reached while it is up.
TEST(EngineRun, CancelOfARunShowingAWindowEndsItAtOnce) {
    TemporaryRegistry registry;
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    const char* const scripts[] = {
        "-q -w N = \"\"; INPUT EDIT N \"Name\"; INPUT NOW; LOG \"never\";",
        "-q -w TREE \"T\" ADD \"a\"; TREE \"T\" SHOW; LOG \"never\";",
        "-q -w WHILE TRUE; LOG \"stop me\" NOTE POPUP; WEND; LOG \"never\";",
        "-q -w LIST T = \"+++POPUP first box\", \"line one\", \"+++POPUP second box\", "
        "\"line two\"; MASK \"m\" SOURCE VAR T; MASK \"m\" GENERATE VAR R; LOG \"never\";",
    };
    for (const char* script : scripts) {
        RunRecorder view;
        std::chrono::steady_clock::duration cancelTook{};
        observer.OnWindow([&view, &cancelTook, script](platform::GuiWindowProbe&) {
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << script;
            const auto cancelled = std::chrono::steady_clock::now();
            view.task->Cancel();
            cancelTook = std::chrono::steady_clock::now() - cancelled;
        });
        const Messages messages = view.Run(script);
        EXPECT_LT(cancelTook, std::chrono::seconds(4)) << script;
        ASSERT_FALSE(messages.empty()) << script;
        EXPECT_EQ(messages.back(), "1022 ") << script;
        for (const std::string& message : messages) {
            EXPECT_EQ(message.find("never"), std::string::npos) << script;
        }
    }
    EXPECT_EQ(observer.windowsShown, 4);
}

QWidget* ShownWindow(const QString& title) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == title) {
            return window;
        }
    }
    return nullptr;
}

// Two runs of one process show windows at once, as two script windows of FrelkWin do: the user
// cancels the run that shows a TREE, and the other run's INPUT dialog stays open; its OK
// reaches that run's script, which goes on to its end.
TEST(EngineRun, CancelOfOneRunLeavesTheWindowsOfAnotherAlone) {
    TemporaryRegistry registry;
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    RunRecorder asking;
    RunRecorder showingTree;
    observer.OnWindow([&showingTree](platform::GuiWindowProbe& dialog) {
        EXPECT_TRUE(dialog.ShowsText("Frelk Input"));
        showingTree.Start("-q -w TREE \"T\" ADD \"a\"; TREE \"T\" SHOW; LOG \"never\";");
    });
    observer.OnWindow([&showingTree](platform::GuiWindowProbe& tree) {
        EXPECT_TRUE(tree.ShowsText("a"));
        showingTree.task->Cancel();
        QWidget* dialog = ShownWindow("Frelk Input");
        ASSERT_NE(dialog, nullptr) << "the other run's dialog was closed";
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == "OK") {
                button->click();
            }
        }
    });
    EXPECT_EQ(asking.Run("-q -w N = \"\"; INPUT EDIT N \"Name\"; INPUT NOW; LOG \"answered\";"),
              (Messages{"1018 answered", "info ", "1022 "}));
    ASSERT_TRUE(showingTree.WaitForEnd());
    ASSERT_FALSE(showingTree.messages.empty());
    EXPECT_EQ(showingTree.messages.back(), "1022 ");
    for (const std::string& message : showingTree.messages) {
        EXPECT_EQ(message.find("never"), std::string::npos);
    }
    EXPECT_EQ(observer.windowsShown, 2);
}

// A host that answers WinHost as FrelkApp does: it takes the offered lines and returns a status
// and a result line naming them.
class AnsweringHost final : public RecordedEvents {
public:
    explicit AnsweringHost(CFrelk& control) : control(control) {}

    void OnWinHost(const std::string& command, const std::string& valueText,
                   int32_t listLineCount) override {
        RecordedEvents::OnWinHost(command, valueText, listLineCount);
        std::string offered;
        for (std::string line; control.WinHostList(line);) {
            offered += line;
        }
        control.SetWinHostStatus("took " + offered);
        control.SetWinHostResult("result " + command);
    }

private:
    CFrelk& control;
};

TEST(CFrelkControl, CallsTheEngineAndAnswersItsHostRequests) {
    TemporaryRegistry registry;
    CFrelk control;
    AnsweringHost host(control);
    ASSERT_TRUE(control.Create(host)) << control.GetCreationError();
    EXPECT_EQ(control.GetFrelkVersion(), "4.4");
    EXPECT_FALSE(control.GetFrelkCopyright().empty());
    EXPECT_EQ(control.Execute("-q L1 = \"a\"; L1(2) = \"b\"; WINHOST \"open\" VALUE \"v\" LIST L1 "
                              "STATUS S RESULT R; LOG S & \"/\" & R NOTE;"),
              0);
    EXPECT_EQ(host.events, (Messages{"winhost open v 2", "1 took ab/result open"}));
    EXPECT_EQ(control.GetApplicationName(), "");
}

TEST_F(FakeEngineRun, AFailedCallThrowsTheEnginesText) {
    RecordedEvents events;
    CFrelk control;
    ASSERT_TRUE(control.Create(events)) << control.GetCreationError();
    EXPECT_EQ(control.GetFrelkVersion(), "fake");
    try {
        control.Execute("L2:done;X:no such file");
        ADD_FAILURE() << "Execute did not fail";
    } catch (const platform::DispatchException& error) {
        EXPECT_STREQ(error.what(), "no such file");
    }
    EXPECT_THROW(control.ConsoleIoMode(), platform::DispatchException);
    EXPECT_EQ(events.events, Messages{"2 done"});
}

TEST_F(FakeEngineRun, AControlCreatedAgainInVainIsGone) {
    RecordedEvents events;
    CFrelk control;
    ASSERT_TRUE(control.Create(events));
    TempDirectory directory;
    ASSERT_EQ(RegisterEngineServer(directory.Path("libFrelkDll.so")), platform::S_OK);
    EXPECT_FALSE(control.Create(events));
    EXPECT_FALSE(control.IsCreated());
    EXPECT_FALSE(control.GetCreationError().empty());
}

}  // namespace
