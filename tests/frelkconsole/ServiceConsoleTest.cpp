/*
 * Tests the service console in-process: its main dialog, the dialogs it opens and the service
 * model behind them, on a registry of the test's own. Services are put in place through the
 * console or directly through the service manager; buttons are then clicked by object name, and
 * the tree's rows, the recorded prompts and the service manager's own answers are checked. A modal
 * dialog blocks the click that opens it, so its handling is set up beforehand with WhenModalShows.
 * Commands that list the services anew drop the selection, so a row is chosen again before the
 * next command.
 */
#include "programs/windowed/frelkconsole/ServiceConsoleDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/ProcessStartTime.h"
#include "platform/services/ServiceManager.h"
#include "platform/services/ServiceStatusFile.h"
#include "programs/windowed/frelkconsole/AdvancedOptionsDialog.h"
#include "programs/windowed/frelkconsole/ConsoleAboutDialog.h"
#include "programs/windowed/frelkconsole/LocationsDialog.h"
#include "programs/windowed/frelkconsole/ServiceDialog.h"
#include "programs/windowed/frelkconsole/ServiceLogDialog.h"
#include "programs/windowed/frelkconsole/ServiceModel.h"
#include "programs/windowed/frelkconsole/UiPrompts.h"
#include "support/TemporaryRegistry.h"
#include "windowed/UnplacedWidgets.h"
#include "windowed/WhenModalShows.h"

namespace {

using namespace std::chrono_literals;

// Answers the console's questions and file choices, and records every message.
class RecordingPrompts final : public UiPrompts {
public:
    // The parameters bring the text first, but the record reads "title: text".
    void ShowWarning(QWidget*, const QString& text, const QString& title) override {
        warnings.push_back((title + ": " + text).toStdString());
    }
    bool AskYesNo(QWidget*, const QString& text, const QString& title) override {
        questions.push_back((title + ": " + text).toStdString());
        return answerYes;
    }
    // The path is overwritten in either case; an empty choice returns false, as a cancelled file
    // dialog does. Of the choice only the title is kept, which tells the tests which file was
    // asked for.
    bool BrowseForFile(QWidget*, QString& path, const FileChoice& choice) override {
        browsed.push_back(choice.title);
        path = chosenPath;
        return !chosenPath.isEmpty();
    }

    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    std::vector<std::string> browsed;
    bool answerYes = true;
    QString chosenPath;
};

// findChild looks through all levels below the parent for the object name. A missing widget, or
// one of another type, ends the test with its name instead of a null access.
template <typename Widget>
Widget& Child(const QWidget& parent, const char* name) {
    Widget* child = parent.findChild<Widget*>(name);
    if (child == nullptr) {
        throw std::runtime_error(std::string("no widget ") + name);
    }
    return *child;
}

// Going through the common base class lets one helper serve push buttons, radio buttons and check
// boxes. click() does nothing on a disabled button, and returns only after a modal dialog that it
// opened has closed.
void Click(const QWidget& parent, const char* name) {
    Child<QAbstractButton>(parent, name).click();
}

// setText replaces the whole text without asking the field's validator. Tests of what a field
// accepts therefore use key clicks.
void Type(const QWidget& parent, const char* name, const QString& text) {
    Child<QLineEdit>(parent, name).setText(text);
}

// The colour in the middle of an item's image: green running, red stopped.
QColor ImageColour(const QTreeWidgetItem& item) {
    // Pixel (8, 8) of a 16 by 16 image lies inside the coloured shape, away from its edge.
    return item.icon(0).pixmap(16, 16).toImage().pixelColor(8, 8);
}

// A tree for listings that nothing shows.
class NoTree final : public ServiceTree {
public:
    // Both functions drop what they get, so the model can go through a listing without a window.
    void DeleteAllItems() override {}
    void InsertItem(const TextString&, Image, bool, ServiceDefinition*) override {}
};

const QColor kRunningColour(0, 160, 0);
const QColor kStoppedColour(200, 0, 0);

void SaveScreenshot(QWidget& widget, const char* name) {
    const std::filesystem::path folder(FRELK_SCREENSHOTS);
    // Makes the folder when it is missing and is content when it exists.
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(widget.grab().save(QString::fromStdString((folder / name).string())));
}

class ServiceConsoleTest : public ::testing::Test {
protected:
    // The body of the destructor runs before the members are destroyed, so the registry still
    // knows the services when they are stopped.
    ~ServiceConsoleTest() override {
        // A service process left running by a failed test ends with it.
        for (const std::string& serviceName : startedServices) {
            // An exception leaving a destructor would end the whole test program. Each service is
            // tried on its own, so one that cannot be stopped does not keep the next from being
            // stopped.
            try {
                platform::ServiceManager::Stop(serviceName);
            } catch (const std::exception&) {
            }
        }
    }

    static void Install(const char* serviceName, const char* displayName,
                        const std::string& imagePath) {
        // Goes past the console and its model, so a test can give a service any command line, also
        // one whose program does not exist.
        platform::ServiceConfig config;
        config.serviceName = serviceName;
        config.displayName = displayName;
        config.imagePath = imagePath;
        platform::ServiceManager::Create(config);
    }

    // Reports the state for the service as this process's own.
    static void ReportState(const char* serviceName, uint32_t state) {
        platform::ServiceStatusRecord record;
        record.status.currentState = state;
        // The record names its process by pid and start time. This test process lives throughout
        // the test, so the reported state belongs to a process that exists.
        record.pid = getpid();
        record.startTime = platform::ProcessStartTime(getpid()).value_or(0);
        platform::ServiceStatusFile(serviceName).Write(record);
    }

    ServiceConsoleDialog& OpenConsole() {
        // The dialog is given the fixture's own model and prompts, so a test can change the model
        // or the answers while the console is open.
        console = std::make_unique<ServiceConsoleDialog>(model, prompts);
        console->show();
        return *console;
    }

    QTreeWidget& Tree() { return Child<QTreeWidget>(*console, "services"); }
    // The index must be that of a listed service: topLevelItem gives null beyond the last row.
    // Items are fetched anew at each use because a new listing may replace them.
    QTreeWidgetItem& Item(int index) { return *Tree().topLevelItem(index); }
    // Making the row current also selects it, and the commands act on the selected service;
    // without one they warn that no service is selected.
    void Select(int index) { Tree().setCurrentItem(&Item(index)); }

    // The console is declared after the model and the prompts it uses, so it is destroyed before
    // them.
    TemporaryRegistry registry;
    TempDirectory files;
    ServiceModel model;
    RecordingPrompts prompts;
    std::unique_ptr<ServiceConsoleDialog> console;
    std::vector<std::string> startedServices;
};

TEST(ConsoleStartTest, AnUnusableServiceDatabaseIsReported) {
    // /dev/null is no directory, so no registry can be made below it, whoever runs the test.
    setenv("FRELK_REGISTRY", "/dev/null/registry", 1);
    RecordingPrompts prompts;
    EXPECT_FALSE(CheckServiceManager(prompts));
    // Taken back before the expectation below, so later tests do not inherit the unusable path.
    // The check before it is an EXPECT, which does not leave the test early.
    unsetenv("FRELK_REGISTRY");
    EXPECT_THAT(prompts.warnings,
                testing::ElementsAre("FrelkConsole: Cannot process services on this platform: "));
}

TEST_F(ServiceConsoleTest, AddingRefusesIncompleteFieldsAndStaysOpen) {
    // Null instead of a service's values opens the dialog for adding; the second null is the
    // parent.
    ServiceDialog dialog(model, prompts, nullptr, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Add Frelk Service");
    EXPECT_EQ(Child<QLineEdit>(dialog, "sapDestination").text(), "FRELK");
    EXPECT_EQ(Child<QLineEdit>(dialog, "maxLogSize").text(), "300000");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "scriptType").isChecked());

    // The name is checked before the script: this first OK, with both fields empty, complains
    // about the name alone. The second one has a name and gets as far as the missing file.
    Click(dialog, "ok");
    Type(dialog, "displayName", "job");
    Type(dialog, "scriptFile", QString::fromStdString(files.Path("missing.frk")));
    Click(dialog, "ok");
    EXPECT_THAT(
        prompts.warnings,
        testing::ElementsAre("FrelkConsole error: Cannot create service: Missing service name",
                             "FrelkConsole error: Cannot create service: Script file not found"));
    EXPECT_TRUE(dialog.isVisible());
    // A refusal leaves nothing behind: no service was created by either attempt.
    EXPECT_TRUE(platform::ServiceManager::List().empty());

    // Browsing puts the chosen path into the script field, over the missing one typed before, so
    // the next OK has all it needs.
    prompts.chosenPath = QString::fromStdString(files.Write("job.frk", "LOG 1;"));
    Click(dialog, "scriptFileBrowse");
    EXPECT_THAT(prompts.browsed, testing::ElementsAre("Enter input script filename"));
    Click(dialog, "ok");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The first service created in an empty registry gets number 1.
    EXPECT_EQ(platform::ServiceManager::QueryConfig("FrelkService_#1").displayName, "job");
}

TEST_F(ServiceConsoleTest, TheTypeChoosesTheFieldsAndTheAdvancedOptions) {
    ServiceDialog dialog(model, prompts, nullptr, nullptr);
    dialog.show();
    QLineEdit& script = Child<QLineEdit>(dialog, "scriptFile");
    QLineEdit& destination = Child<QLineEdit>(dialog, "sapDestination");
    EXPECT_TRUE(script.isEnabled());
    EXPECT_FALSE(destination.isEnabled());
    // A broker needs neither a script nor a destination, so both fields are off; the log fields
    // stay usable for it.
    Click(dialog, "brokerType");
    EXPECT_FALSE(script.isEnabled());
    EXPECT_FALSE(destination.isEnabled());
    EXPECT_TRUE(Child<QLineEdit>(dialog, "maxLogSize").isEnabled());
    Click(dialog, "sapGatewayType");
    EXPECT_FALSE(script.isEnabled());
    EXPECT_TRUE(destination.isEnabled());

    {
        // In place before the click below, which does not return until the function has closed the
        // dialog. The block ends the object's life before the next step.
        WhenModalShows advanced([](QDialog& options) {
            EXPECT_EQ(options.windowTitle(), "Frelk Services Advanced Options");
            for (const char* name : {"sapInterval", "sapHostAddress", "sapHostPort"}) {
                EXPECT_TRUE(Child<QLineEdit>(options, name).isEnabled()) << name;
            }
            // These belong to the script and broker types, so a gateway's dialog shows them
            // disabled.
            for (const char* name :
                 {"traceFile", "traceBits", "includeDirectory", "servicePort", "clientPort"}) {
                EXPECT_FALSE(Child<QLineEdit>(options, name).isEnabled()) << name;
            }
            EXPECT_EQ(Child<QLineEdit>(options, "sapInterval").text(), "15");
            Type(options, "sapHostPort", "3300");
            SaveScreenshot(options, "frelkconsole-advanced-options.png");
            options.accept();
        });
        Click(dialog, "advanced");
    }
    Type(dialog, "displayName", "gateway");
    // An empty destination is accepted for a gateway: no warning comes, and the command line
    // checked below has no option for it.
    Type(dialog, "sapDestination", "");
    SaveScreenshot(dialog, "frelkconsole-add-service.png");
    Click(dialog, "ok");
    EXPECT_TRUE(prompts.warnings.empty());
    // The size is the default 300000, the interval the default 15, and 3300 the port typed in the
    // advanced options. The port reaching the command line shows that the options were handed back
    // to the first dialog.
    EXPECT_THAT(platform::ServiceManager::QueryConfig("FrelkService_#1").imagePath,
                testing::EndsWith("FrelkSap\" -b -m 300000 -j 15 -t 3300"));

    // Fields left as constructed describe a script service, for which the trace fields are enabled
    // and the port fields are not.
    ServiceDefinition scriptFields;
    AdvancedOptionsDialog scriptOptions(prompts, false, scriptFields, nullptr);
    scriptOptions.show();
    QLineEdit& traceBits = Child<QLineEdit>(scriptOptions, "traceBits");
    EXPECT_TRUE(traceBits.isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(scriptOptions, "servicePort").isEnabled());
    // Nine digits are typed and the ninth is refused, so the field holds at most eight.
    QTest::keyClicks(&traceBits, "123456789");
    EXPECT_EQ(traceBits.text(), "12345678");
}

// A number field takes only what it gives back as typed: a digit that would take the number
// beyond an int, a sign or a letter is refused as it is typed.
TEST_F(ServiceConsoleTest, NumberFieldsTakeOnlyANumberTheyGiveBack) {
    ServiceDefinition fields;
    fields.serviceType = kBrokerService;
    AdvancedOptionsDialog options(prompts, false, fields, nullptr);
    options.show();
    // A port field takes no digit beyond 65535.
    const std::pair<const char*, const char*> typed[] = {{"3000000000", "30000"},
                                                         {"-12", "12"},
                                                         {"65535", "65535"},
                                                         {"65536", "6553"},
                                                         {"70000", "7000"},
                                                         {"7a01", "701"},
                                                         {"", ""}};
    // Each key is judged with the text so far. For 65536, "6553" stands and the last 6 would make
    // 65536, beyond 65535, so it is dropped. For 3000000000 the field stops at 30000, as every
    // further zero would make 300000. A sign or letter is skipped and the digits after it still
    // count: "7a01" gives 701.
    for (const auto& [keys, kept] : typed) {
        QLineEdit& port = Child<QLineEdit>(options, "servicePort");
        port.clear();
        QTest::keyClicks(&port, keys);
        EXPECT_EQ(port.text(), kept) << keys;
        options.TakeValues(fields);
        // An empty field means 0. It is asked for first because stoll throws on an empty string.
        EXPECT_EQ(fields.servicePort, port.text().isEmpty() ? 0 : std::stoll(kept)) << keys;
    }
    QLineEdit& port = Child<QLineEdit>(options, "servicePort");
    // With the field empty, a sign or blank has nothing before or after it and must still be
    // refused.
    QTest::keyClick(&port, Qt::Key_Home);
    QTest::keyClicks(&port, "-+ ");
    EXPECT_EQ(port.text(), "");
    QTest::keyClicks(&port, "12");
    // Puts the cursor before the digits, the one place where a sign would make a readable number
    // of the text.
    QTest::keyClick(&port, Qt::Key_Home);
    QTest::keyClicks(&port, "-+ ");
    EXPECT_EQ(port.text(), "12");
}

TEST_F(ServiceConsoleTest, InformationShowsTheServiceReadBackAndChangesNothing) {
    // The options are read back from the command line: -c is the check box for clearing the log,
    // -m 99 the log size, and the quoted path after + the log file.
    Install("FrelkService_#1", "broker",
            "\"/opt/FrelkService\" -b -c -m 99 -e 7001 -a 7002 +\"/var/log/b.log\"");
    Install("FrelkService_#2", "job", "\"/opt/Frelk\" -b -f \"/srv/work dir\" @\"/srv/job.frk\"");
    OpenConsole();
    // Nothing is selected yet, so no dialog opens and only the warning is recorded.
    Click(*console, "info");
    EXPECT_THAT(prompts.warnings,
                testing::ElementsAre("Update Frelk Service Error: No service selected"));
    Select(0);
    {
        // Showing information locks the fields and the type, yet they carry the values read back.
        WhenModalShows information([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Show Frelk Service Information");
            EXPECT_TRUE(Child<QRadioButton>(dialog, "brokerType").isChecked());
            EXPECT_FALSE(Child<QRadioButton>(dialog, "scriptType").isEnabled());
            EXPECT_FALSE(Child<QLineEdit>(dialog, "displayName").isEnabled());
            EXPECT_EQ(Child<QLineEdit>(dialog, "displayName").text(), "broker");
            EXPECT_EQ(Child<QLineEdit>(dialog, "logFile").text(), "/var/log/b.log");
            EXPECT_EQ(Child<QLineEdit>(dialog, "maxLogSize").text(), "99");
            EXPECT_TRUE(Child<QCheckBox>(dialog, "clearLogAtStart").isChecked());
            Click(dialog, "ok");
        });
        Click(*console, "info");
    }
    // The second command line has a working directory with a blank in it, which its quotes keep
    // whole, and no + option, so the log field must be empty and not carry over the first
    // service's log.
    Select(1);
    {
        WhenModalShows information([](QDialog& dialog) {
            EXPECT_TRUE(Child<QRadioButton>(dialog, "scriptType").isChecked());
            EXPECT_EQ(Child<QLineEdit>(dialog, "displayName").text(), "job");
            EXPECT_EQ(Child<QLineEdit>(dialog, "scriptFile").text(), "/srv/job.frk");
            EXPECT_EQ(Child<QLineEdit>(dialog, "currentDirectory").text(), "/srv/work dir");
            EXPECT_EQ(Child<QLineEdit>(dialog, "logFile").text(), "");
            Click(dialog, "ok");
        });
        Click(*console, "info");
    }
    // OK in an information dialog closes it without creating, changing the number of, or removing
    // services.
    EXPECT_EQ(platform::ServiceManager::List().size(), 2u);
}

TEST_F(ServiceConsoleTest, TheTimerShowsTheRunningStateAndOnlyAFailedStopSaysWhy) {
    // The program is not run in this test; the state comes from the records that ReportState
    // writes.
    Install("FrelkService_#1", "watched", "/bin/true");
    OpenConsole();
    // The check box row lies below the list, clear of it.
    EXPECT_GT(Child<QCheckBox>(*console, "refreshOnTimer").geometry().top(),
              Tree().geometry().bottom());
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(ImageColour(Item(0)), kStoppedColour);
    EXPECT_FALSE(Item(0).font(0).bold());

    ReportState("FrelkService_#1", platform::kServiceRunning);
    // Called directly, so the test need not wait for the timer's interval.
    console->OnTimer();
    EXPECT_EQ(ImageColour(Item(0)), kRunningColour);
    EXPECT_TRUE(Item(0).font(0).bold());

    // With the box off, the timer leaves the list alone: the row stays bold although the service
    // now reports that it has stopped. Once the box is on again, the next call catches up.
    Child<QCheckBox>(*console, "refreshOnTimer").setChecked(false);
    ReportState("FrelkService_#1", platform::kServiceStopped);
    console->OnTimer();
    EXPECT_TRUE(Item(0).font(0).bold());
    Child<QCheckBox>(*console, "refreshOnTimer").setChecked(true);
    console->OnTimer();
    EXPECT_EQ(ImageColour(Item(0)), kStoppedColour);
    EXPECT_FALSE(Item(0).font(0).bold());

    // A service that is stopped already is no failure; one that has gone since the listing is.
    Click(*console, "stop");
    Select(0);
    Click(*console, "stop");
    // Deleted without the console's knowledge, so its list still has the row and Stop meets a
    // service that is gone.
    platform::ServiceManager::Delete("FrelkService_#1");
    Select(0);
    Click(*console, "stop");
    EXPECT_THAT(prompts.warnings,
                testing::ElementsAre("Stop Frelk Service Error: No service selected",
                                     "Stop Frelk Service Error: NT Service 'watched' not found"));
}

TEST_F(ServiceConsoleTest, LogCommandsNeedAWrittenLogAndResetAsks) {
    const std::string log = files.Write("service.log", "first line\nsecond line\n");
    Install("FrelkService_#1", "without log", "/bin/Frelk -b @x.frk");
    Install("FrelkService_#2", "with log", "/bin/Frelk -b @x.frk +\"" + log + "\"");
    OpenConsole();
    Select(0);
    Click(*console, "showLog");
    Click(*console, "resetLog");
    // Both commands give the same warning. Each() also passes on an empty list, so the number is
    // checked separately.
    EXPECT_THAT(prompts.warnings,
                testing::Each("Show Service Log Error: Service has not written a log file"));
    EXPECT_EQ(prompts.warnings.size(), 2u);

    Select(1);
    {
        // Row 1 is chosen once and stays chosen over the three commands that follow, none of which
        // lists the services anew.
        WhenModalShows logView([&](QDialog& dialog) {
            QTreeWidget& lines = Child<QTreeWidget>(dialog, "logLines");
            EXPECT_EQ(lines.topLevelItemCount(), 2);
            // A wrong count is reported above without ending the function, so the row is read only
            // when it exists.
            if (lines.topLevelItemCount() == 2) {
                EXPECT_EQ(lines.topLevelItem(1)->text(0), "second line");
            }
            EXPECT_EQ(Child<QLabel>(dialog, "logPath").text().toStdString(), log);
            dialog.accept();
        });
        Click(*console, "showLog");
    }
    // Answering no must leave the file; only the second click, answered yes, removes it. Both
    // clicks ask the same question.
    prompts.answerYes = false;
    Click(*console, "resetLog");
    EXPECT_TRUE(files.Exists("service.log"));
    prompts.answerYes = true;
    Click(*console, "resetLog");
    EXPECT_FALSE(files.Exists("service.log"));
    EXPECT_THAT(prompts.questions,
                testing::Each("Clear Service Log ?: Do you really want to clear the current log "
                              "for service 'with log' ?"));
}

// Reset Log clears only a regular file: a link of the log's name stays with what it links to,
// and the console says why.
TEST_F(ServiceConsoleTest, ResetLogLeavesALinkAndSaysWhy) {
    const std::string target = files.Write("target.log", "kept\n");
    const std::string link = files.Path("service.log");
    // The service's log path is the link, so a reset that followed it would reach the target.
    std::filesystem::create_symlink(target, link);
    Install("FrelkService_#1", "linked", "/bin/Frelk -b @x.frk +\"" + link + "\"");
    OpenConsole();
    Select(0);
    Click(*console, "resetLog");
    EXPECT_THAT(prompts.warnings,
                testing::ElementsAre("Cannot reset log: " + link + " is a symbolic link"));
    // Both ends are checked: the link is still a link, and its target has kept its content.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "kept\n");
}

// A log of a FIFO's name is neither shown (its reading would wait for a writer) nor reset, and
// the console says why.
TEST_F(ServiceConsoleTest, TheLogCommandsLeaveAFifoAndSayWhy) {
    const std::string fifo = files.Path("service.log");
    // The mode lets this process read and write the pipe, so the refusal comes from the kind of
    // file and not from missing rights.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Install("FrelkService_#1", "piped", "/bin/Frelk -b @x.frk +\"" + fifo + "\"");
    OpenConsole();
    Select(0);
    Click(*console, "showLog");
    // Chosen again, so that the reset acts on the service whatever the refused command did to the
    // selection.
    Select(0);
    Click(*console, "resetLog");
    EXPECT_THAT(prompts.warnings,
                testing::ElementsAre("Show Service Log Error: " + fifo + " is a FIFO",
                                     "Cannot reset log: " + fifo + " is a FIFO"));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// Start of a service whose program ends with an error before it connects says that it failed
// to start.
TEST_F(ServiceConsoleTest, StartOfAProgramThatEndsWithAnErrorSaysItFailedToStart) {
    // /bin/false exits with an error at once and reports no state, so it stands for any program
    // that fails before it connects.
    Install("FrelkService_#1", "failing", "/bin/false");
    OpenConsole();
    Select(0);
    Click(*console, "start");
    EXPECT_THAT(prompts.warnings,
                testing::ElementsAre("Start Frelk Service Error: Service failed to start"));
    EXPECT_EQ(ImageColour(Item(0)), kStoppedColour);
}

TEST_F(ServiceConsoleTest, TheLogViewHoldsABoundedLog) {
    std::string manyLines;
    // The <= makes one line more than kMaxLines, the smallest log that has to be cut.
    for (int i = 0; i <= ServiceLogDialog::kMaxLines; ++i) {
        manyLines += "line\n";
    }
    ServiceLogDialog many(files.Write("many.log", manyLines).c_str(), nullptr);
    EXPECT_EQ(Child<QTreeWidget>(many, "logLines").topLevelItemCount(),
              ServiceLogDialog::kMaxLines);

    // One byte over the limit. The view stops at such a line: neither it nor the line after it is
    // shown, which leaves only "kept".
    const std::string longLine(ServiceLogDialog::kMaxLineBytes + 1, 'x');
    ServiceLogDialog cut(files.Write("long.log", "kept\n" + longLine + "\nnot read\n").c_str(),
                         nullptr);
    QTreeWidget& lines = Child<QTreeWidget>(cut, "logLines");
    EXPECT_EQ(lines.topLevelItemCount(), 1);
    EXPECT_EQ(lines.topLevelItem(0)->text(0), "kept");
}

TEST_F(ServiceConsoleTest, ChangedLocationsServeTheRestOfTheRun) {
    OpenConsole();
    {
        WhenModalShows locations([](QDialog& dialog) {
            // Only this one location is changed; OK hands it to the model, where later commands
            // find it.
            Type(dialog, "runnerLocation", "/elsewhere/Frelk");
            Click(dialog, "ok");
        });
        Click(*console, "locations");
    }
    EXPECT_STREQ(model.runnerPath, "/elsewhere/Frelk");
    {
        // The about box reads the model when it is opened, so its list of locations starts with
        // the new path.
        WhenModalShows about([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "About FrelkConsole");
            EXPECT_TRUE(Child<QLabel>(dialog, "locations").text().startsWith("/elsewhere/Frelk\n"));
            EXPECT_TRUE(Child<QLabel>(dialog, "programText")
                            .text()
                            .startsWith("FrelkConsole Version 4.4\n"));
            dialog.accept();
        });
        Click(*console, "about");
    }
}

// A dialog as its command shows it, active, with the key pressed where its focus starts.
void PressOnShownDialog(QDialog& dialog, Qt::Key key, const char* focusedButton) {
    dialog.show();
    dialog.activateWindow();
    // A failed assertion in a helper returns from the helper only; the caller then goes on to its
    // own checks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    if (focusedButton != nullptr) {
        Child<QPushButton>(dialog, focusedButton).setFocus();
    }
    // A key that opens another dialog fails the test, and the other dialog is closed.
    QTimer nested;
    // Another modal dialog would run its own event loop inside the key click and never return to
    // the test. The timer fires within that loop and closes the dialog, so the test fails instead
    // of hanging.
    QObject::connect(&nested, &QTimer::timeout, [&] {
        if (QWidget* other = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "the key opened " << other->windowTitle().toStdString();
            other->close();
        }
    });
    nested.start(10);
    // When no widget holds the focus, the key goes to the dialog itself.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &dialog, key);
}

// Enter presses the dialog's default button, Escape cancels it, wherever the focus starts; a
// layout places each of its widgets.
TEST_F(ServiceConsoleTest, EnterPressesTheDefaultButtonAndEscapeCancelsEveryDialog) {
    const std::string log = files.Write("shown.log", "a line\n");
    // Calling this fixes the mode and type and gives back a function that makes the dialog. Those
    // two are captured by value, because that function is used after this call has ended.
    const auto advanced = [this](bool informationMode, int32_t type) {
        return [this, informationMode, type]() -> std::unique_ptr<QDialog> {
            ServiceDefinition values;
            values.serviceType = type;
            return std::make_unique<AdvancedOptionsDialog>(prompts, informationMode, values,
                                                           nullptr);
        };
    };
    // Captured by reference in the cases below, so it is declared before them and outlives every
    // dialog made from it.
    ServiceDefinition shown;
    shown.displayName = "shown";
    // Each dialog, and the button the focus is put on first (none: it stays where it starts).
    struct Case {
        const char* name;
        // A function and not a finished dialog, since each key needs a dialog that has not been
        // closed yet.
        std::function<std::unique_ptr<QDialog>()> make;
        const char* focusedButton;
    };
    // The cases with a button named put the focus on one that opens something else. Qt gives Enter
    // to a focused push button with autoDefault set, so these show that Enter still reaches the
    // dialog's default button.
    const Case cases[] = {
        {"console",
         [this] { return std::make_unique<ServiceConsoleDialog>(model, prompts, nullptr); },
         nullptr},
        {"information",
         [&] { return std::make_unique<ServiceDialog>(model, prompts, &shown, nullptr); }, nullptr},
        {"information from advanced",
         [&] { return std::make_unique<ServiceDialog>(model, prompts, &shown, nullptr); },
         "advanced"},
        {"script options", advanced(false, kScriptService), nullptr},
        {"script options from a browse button", advanced(false, kScriptService), "traceFileBrowse"},
        {"broker options", advanced(false, kBrokerService), nullptr},
        {"gateway options", advanced(false, kSapGatewayService), nullptr},
        {"options shown", advanced(true, kScriptService), nullptr},
        {"log", [&] { return std::make_unique<ServiceLogDialog>(log.c_str(), nullptr); }, nullptr},
        {"locations", [this] { return std::make_unique<LocationsDialog>(model, prompts, nullptr); },
         nullptr},
        {"locations from a browse button",
         [this] { return std::make_unique<LocationsDialog>(model, prompts, nullptr); },
         "runnerLocationBrowse"},
        {"about", [this] { return std::make_unique<ConsoleAboutDialog>(model, nullptr); }, nullptr},
    };
    for (const Case& dialogCase : cases) {
        // Looks at a dialog of its own, made for this check and destroyed after it without being
        // shown.
        EXPECT_EQ(UnplacedWidgets(*dialogCase.make()), std::vector<std::string>{})
            << dialogCase.name;
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            const std::unique_ptr<QDialog> dialog = dialogCase.make();
            PressOnShownDialog(*dialog, key, dialogCase.focusedButton);
            EXPECT_FALSE(dialog->isVisible()) << dialogCase.name << " " << key;
            // Being closed is not enough: the result tells that Enter accepted and Escape
            // cancelled, and not the other way round.
            EXPECT_EQ(dialog->result(),
                      key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected)
                << dialogCase.name << " " << key;
        }
    }
    EXPECT_TRUE(prompts.warnings.empty()) << prompts.warnings.front();
}

bool WaitForFileText(const std::string& path, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The file is read before the time is looked at, so a text that is there at once is found
    // without sleeping, and one that came during the last sleep still counts.
    while (ReadFileBytes(path).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST_F(ServiceConsoleTest, AScriptServiceAddedHereRunsUntilStopped) {
    model.runnerPath = FRELK_PROGRAM;
    // The script loops for ever, so the service ends only by being stopped.
    const std::string script =
        files.Write("service.frk", "LOG \"service running\"; WHILE TRUE; SLEEP 1; WEND;\n");
    const std::string log = files.Path("service.log");
    OpenConsole();
    {
        WhenModalShows add([&](QDialog& dialog) {
            Type(dialog, "displayName", "Script service");
            Type(dialog, "scriptFile", QString::fromStdString(script));
            Type(dialog, "logFile", QString::fromStdString(log));
            Click(dialog, "ok");
        });
        Click(*console, "add");
    }
    // The console lists the new service by itself; it is shown as stopped because adding does not
    // start it.
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(Item(0).text(0), "Script service");
    EXPECT_EQ(ImageColour(Item(0)), kStoppedColour);

    Select(0);
    // Noted before the start, so the fixture also stops the service when an assertion below ends
    // the test early.
    startedServices.push_back("FrelkService_#1");
    Click(*console, "start");
    ASSERT_TRUE(prompts.warnings.empty()) << prompts.warnings.front();
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(ImageColour(Item(0)), kRunningColour);
    EXPECT_TRUE(Item(0).font(0).bold());
    EXPECT_TRUE(WaitForFileText(log, "service running\n")) << ReadFileBytes(log);
    SaveScreenshot(*console, "frelkconsole-running-service.png");

    // Starting listed the services anew without a selection, hence the new choice. This second
    // start is refused with a warning, and the stop after it says nothing.
    Select(0);
    Click(*console, "start");
    Select(0);
    Click(*console, "stop");
    EXPECT_THAT(prompts.warnings,
                testing::ElementsAre("Start Frelk Service Error: Service already started"));
    // Read right after the click: Stop has waited for the end and refreshed the list by the time
    // it returns.
    EXPECT_EQ(ImageColour(Item(0)), kStoppedColour);
    EXPECT_FALSE(Item(0).font(0).bold());

    Select(0);
    // The prompts answer yes unless told otherwise, so the deletion goes ahead after its one
    // question.
    Click(*console, "delete");
    EXPECT_THAT(prompts.questions,
                testing::ElementsAre(
                    "Delete Frelk Service: Do you really want to delete the service \"Script "
                    "service\" ?"));
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_TRUE(platform::ServiceManager::List().empty());
}

// A script service that logs a line and ends has started, also when it has ended before the
// start looks at it: Start says nothing, every time.
TEST_F(ServiceConsoleTest, AScriptServiceThatEndsAtOnceStartsWithoutAWarning) {
    // Whether the service has ended before the start looks at it is a matter of timing, so several
    // rounds give both orders a chance.
    constexpr int kRounds = 5;
    model.runnerPath = FRELK_PROGRAM;
    ServiceDefinition fields;
    fields.displayName = "brief";
    fields.scriptFile = files.Write("brief.frk", "LOG \"ran\";\n").c_str();
    fields.logFile = files.Path("brief.log").c_str();
    TextString error;
    // Created through the model, without the dialogs, as only the starting matters here.
    ASSERT_TRUE(model.CreateConsoleService(fields, ServiceAccount{}, error)) << error.GetText();
    startedServices = {"FrelkService_#1"};
    OpenConsole();
    for (int round = 0; round < kRounds; ++round) {
        Select(0);
        Click(*console, "start");
        // Start may return while the script still runs. The next round has to find the service
        // stopped, or it would be warned that the service is already started.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (platform::ServiceManager::QueryStatus("FrelkService_#1").currentState !=
                   platform::kServiceStopped &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
    }
    EXPECT_TRUE(prompts.warnings.empty()) << prompts.warnings.front();
    const std::string log = ReadFileBytes(files.Path("brief.log"));
    size_t runs = 0;
    // The log is not cleared between starts, so every run adds a "ran" line. Searching on from one
    // past the last hit counts each of them once, and five are expected.
    for (size_t at = log.find("ran\n"); at != std::string::npos; at = log.find("ran\n", at + 1)) {
        ++runs;
    }
    EXPECT_EQ(runs, size_t{kRounds}) << log;
}

TEST_F(ServiceConsoleTest, StartAllAndStopAllReachEveryService) {
    model.runnerPath = FRELK_PROGRAM;
    NoTree unshown;
    // The name also makes the script's and the log's file names, so the two services share no
    // file.
    for (const std::string name : {"first", "second"}) {
        ServiceDefinition fields;
        fields.displayName = name.c_str();
        fields.scriptFile =
            files.Write(name + ".frk", "LOG \"up\"; WHILE TRUE; SLEEP 1; WEND;\n").c_str();
        fields.logFile = files.Path(name + ".log").c_str();
        TextString error;
        ASSERT_TRUE(model.CreateConsoleService(fields, ServiceAccount{}, error)) << error.GetText();
        model.FillServiceTree(unshown);
    }
    // Named before the start, so both are stopped at the end even if the checks in between fail.
    startedServices = {"FrelkService_#1", "FrelkService_#2"};
    OpenConsole();
    Click(*console, "startAll");
    ASSERT_EQ(Tree().topLevelItemCount(), 2);
    EXPECT_TRUE(Item(0).font(0).bold());
    EXPECT_TRUE(Item(1).font(0).bold());
    // At once, while their scripts may still be starting.
    Click(*console, "stopAll");
    // Asks the service manager and not the list, so the services must really have stopped by the
    // time Stop All returns; the rows are checked after that.
    for (const char* serviceName : {"FrelkService_#1", "FrelkService_#2"}) {
        EXPECT_EQ(platform::ServiceManager::QueryStatus(serviceName).currentState,
                  platform::kServiceStopped);
    }
    EXPECT_FALSE(Item(0).font(0).bold());
    EXPECT_FALSE(Item(1).font(0).bold());
    EXPECT_TRUE(prompts.warnings.empty());
}

}  // namespace
