// Mornik's window mode as a user starts it: on a virtual X server, worked with keys, against
// the SQLite data source of the ODBC tests.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <memory>
#include <string>

#include "RecordingPrompts.h"
#include "odbc/OdbcTestDatabases.h"
#include "programs/mornik/DbCommand.h"
#include "programs/mornik/DbConnection.h"
#include "programs/mornik/DbStatement.h"
#include "programs/mornik/MornikSettings.h"
#include "support/SignalledEnd.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"
#include "support/VirtualScreen.h"

namespace mornik {
namespace {

bool Execute(const std::string& text) {
    DbConnection connection;
    if (!connection.Connect(OdbcTestDatabases::kSqlite, "", "")) {
        return false;
    }
    DbCommand command;
    command.SetText(text);
    DbStatement statement;
    return connection.Execute(command, statement);
}

const QRgb kNotice = qRgb(0, 0, 128);
const QRgb kMarker = qRgb(255, 255, 0);
const QRgb kCellBackground = qRgb(192, 192, 192);
const std::string kMainTitle = "VINTREL V2.7 (32 bit) - VINTREL1";

// The leak suppressions of a program on X that reaches the ODBC tests' data sources.
std::string LeakSuppressions(TempDirectory& directory) {
    return directory.Write(
        "lsan-suppressions.txt",
        ReadFileBytes(FRELK_X11_LEAK_SUPPRESSIONS) + ReadFileBytes(FRELK_ODBC_LEAK_SUPPRESSIONS));
}

// F4 and Enter open the connection to the default data source, which the message pane notes in
// dark blue; F5 opens the statement editor, where the statement is typed.
void ConnectAndTypeStatement(VirtualScreen& screen, const std::string& statement) {
    ASSERT_TRUE(screen.Focus(kMainTitle));
    screen.Press({"F4"});
    ASSERT_TRUE(screen.WaitForFocus("Open ODBC connection"));
    screen.Press({"Return"});
    ASSERT_TRUE(
        screen.WaitForScreen([](const QImage& image) { return ShowsColour(image, kNotice); }));
    ASSERT_TRUE(screen.Focus(kMainTitle));
    screen.Press({"F5"});
    ASSERT_TRUE(screen.WaitForFocus("Execute SQL commands"));
    screen.Press({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"});
    screen.Type(statement);
}

// F5 executes a SELECT typed into the statement editor of an open connection; F6 shows its rows
// in the result table, where they are marked; Esc ends the program.
TEST(MornikProgram, ConnectsSelectsAndShowsTheResultByKeys) {
    if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TemporaryRegistry registry;
    TempDirectory directory;
    ASSERT_TRUE(Execute("DROP TABLE IF EXISTS staff"));
    ASSERT_TRUE(Execute("CREATE TABLE staff (id INTEGER NOT NULL, name VARCHAR(40))"));
    ASSERT_TRUE(Execute("INSERT INTO staff VALUES (1, 'Smith')"));
    MornikSettings().WriteText("ODBCsource", OdbcTestDatabases::kSqlite);
    VirtualScreen screen(directory, LeakSuppressions(directory));
    ASSERT_TRUE(screen.IsUp()) << "Xvfb gave no display";
    const std::unique_ptr<StartedProgram> program = screen.Start({MORNIK_PROGRAM});
    ASSERT_TRUE(program->IsStarted());

    ASSERT_NO_FATAL_FAILURE(ConnectAndTypeStatement(screen, "SELECT id, name FROM staff"));
    screen.Press({"Return", "Escape"});

    ASSERT_TRUE(screen.Focus(kMainTitle));
    screen.Press({"F6"});
    ASSERT_TRUE(screen.WaitForFocus("Table"));
    // File > Select all marks the rows, each with a yellow arrow.
    screen.Press({"alt+f", "s"});
    const std::optional<QImage> result = screen.WaitForScreen([](const QImage& image) {
        return ShowsColour(image, kMarker) && ShowsColour(image, kCellBackground);
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->save(ScreenshotPath("mornik-under-x")));

    screen.Press({"alt+f", "c"});
    ASSERT_TRUE(screen.Focus(kMainTitle));
    screen.Press({"Escape"});
    EXPECT_EQ(program->WaitForExit(std::chrono::seconds(60)), 0);
}

// SIGTERM (a logout, `kill`) ends Mornik at once while it is connected and its statement dialog
// holds an edited, unsaved statement: nothing is asked, and the edit is lost, as when the
// dialog is left.
TEST(MornikProgram, OneTerminationSignalEndsItWithAnEditedStatementOpen) {
    if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TemporaryRegistry registry;
    TempDirectory directory;
    MornikSettings().WriteText("ODBCsource", OdbcTestDatabases::kSqlite);
    VirtualScreen screen(directory, LeakSuppressions(directory));
    ASSERT_TRUE(screen.IsUp()) << "Xvfb gave no display";
    const std::unique_ptr<StartedProgram> program = screen.Start({MORNIK_PROGRAM});
    ASSERT_TRUE(program->IsStarted());
    ASSERT_NO_FATAL_FAILURE(ConnectAndTypeStatement(screen, "SELECT 1"));
    if (const std::optional<QImage> editing = screen.Grab()) {
        EXPECT_TRUE(editing->save(ScreenshotPath("mornik-statement-before-sigterm")));
    }

    const std::optional<int> exitCode = EndBySignal(*program, SIGTERM, kSignalEndsAHostWithin);
    ASSERT_TRUE(exitCode.has_value()) << "Mornik stayed up";
    EXPECT_EQ(*exitCode, 128 + SIGTERM);
}

// The X server ends while Mornik's window is up: it ends with exit 1 and the reason, not by the
// window toolkit's own end.
TEST(MornikProgram, ALostDisplayEndsItWithItsReason) {
    if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TemporaryRegistry registry;
    TempDirectory directory;
    VirtualScreen screen(directory, LeakSuppressions(directory));
    ASSERT_TRUE(screen.IsUp()) << "Xvfb gave no display";
    const std::string errors = directory.Path("errors");
    const std::unique_ptr<StartedProgram> program = screen.Start({MORNIK_PROGRAM}, errors);
    ASSERT_TRUE(screen.Focus(kMainTitle));
    ExpectALostDisplayEndsTheProgram(screen, *program, errors, "Mornik");
}

}  // namespace
}  // namespace mornik
