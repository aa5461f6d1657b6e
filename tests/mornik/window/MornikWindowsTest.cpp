/*
 * Drives Mornik's main window, result table and dialogs inside the test process, with simulated
 * clicks and keys, against the SQLite data source. The fixture fills a small table, and the tests
 * then read the widgets, the message pane, the stored settings and the files written. A command
 * that opens a dialog runs it through the prompts object, so a test queues a step that works the
 * dialog and returns its result code before it triggers the command; file choices are queued and
 * warnings collected there too. Closed windows may be freed by a deferred delete, so some tests
 * send those events themselves before they go on.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "RecordingPrompts.h"
#include "odbc/OdbcTestDatabases.h"
#include "programs/mornik/DataTypeNames.h"
#include "programs/mornik/DbCommand.h"
#include "programs/mornik/DbConnection.h"
#include "programs/mornik/DbEnvironment.h"
#include "programs/mornik/DbStatement.h"
#include "programs/mornik/MornikSettings.h"
#include "programs/mornik/window/CMainFrame.h"
#include "programs/mornik/window/CMornikView.h"
#include "programs/mornik/window/MornikDialogs.h"
#include "programs/mornik/window/TableListWindow.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"
#include "windowed/MenuKeys.h"
#include "windowed/UnplacedWidgets.h"

namespace mornik {
namespace {

constexpr const char* kSource = OdbcTestDatabases::kSqlite;

// Runs one statement on a connection of its own, apart from the one a tested view holds. False
// means that either the connection or the statement failed. The statement is declared after the
// connection and is therefore destroyed before it.
bool Execute(const std::string& text) {
    DbConnection connection;
    if (!connection.Connect(kSource, "", "")) {
        return false;
    }
    DbCommand command;
    command.SetText(text);
    DbStatement statement;
    return connection.Execute(command, statement);
}

// The processor time of the calling thread in seconds.
double ThreadSeconds() {
    timespec now{};
    // This clock advances while the calling thread runs, not while it waits, so other programs on
    // the machine disturb a measurement less than they would with wall time.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // 2 s and 500000000 ns give 2.5.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Answers a failed statement with "do not go on" and opens no dialog, so a timed script cannot
// stop to wait for input.
class CancelOnError : public SqlErrorPrompt {
public:
    bool ContinueAfter(const std::string&) override { return false; }
};

// Clicks the dialog's button that shows the text, as the user would.
void Press(QWidget& dialog, const char* text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        // The text is compared with its mnemonic mark: "&Cancel" and "Cancel" are different
        // buttons here. The first match is clicked.
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    // This records a failure but does not end the calling test, which goes on with the dialog
    // unchanged.
    ADD_FAILURE() << "no button " << text;
}

// The table window that a view opened.
TableListWindow* TableWindowOf(QWidget& view) {
    // findChildren selects by Qt's meta-object and dynamic_cast by the C++ type, so the search
    // works whether or not TableListWindow has a meta-object of its own. The first match is
    // returned, and null if there is none. A closed window whose deferred delete has not run is
    // still a child and can still be found.
    for (QMainWindow* window : view.findChildren<QMainWindow*>()) {
        if (auto* tableWindow = dynamic_cast<TableListWindow*>(window)) {
            return tableWindow;
        }
    }
    return nullptr;
}

// A table window of its own, for a table filled by the test.
class TableWindowOwner : public TableListOwner {
public:
    TableListView* OpenTableWindow(TableList& table) override {
        // The window gets no parent, so no parent widget will delete it. The test closes it with
        // the table's close command and then sends the deferred deletes.
        window = new TableListWindow(table, nullptr);
        return window;
    }
    void TakeFocus() override { ++focused; }

    TableListWindow* window = nullptr;
    // Counts how often the table handed the focus back; closing the window is expected to do so
    // once.
    int focused = 0;
};

// Gives each test the table staff with the single row (1, 'Smith'). Tests rely on that content: a
// DELETE for id 9 hits nothing, and a SELECT gives one row.
class MornikWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data source may still hold the table from an earlier test, and CREATE TABLE would
        // then fail. A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(Execute("DROP TABLE IF EXISTS staff"));
        ASSERT_TRUE(Execute("CREATE TABLE staff (id INTEGER NOT NULL, name VARCHAR(40))"));
        ASSERT_TRUE(Execute("INSERT INTO staff VALUES (1, 'Smith')"));
    }

    TemporaryRegistry registry;
    RecordingPrompts prompts;
};

// Works the result table without a database: rows are marked by clicks at positions computed from
// the layout, and scrolled by keys and by the bar, with the table's own state checked after each
// action.
TEST_F(MornikWindowsTest, ResultTableMarksRowsByClickAndScrollsByKey) {
    const QtTextMeasure measure(QApplication::font());
    // 1000 is the base of this table's command numbers: the close command at the end is sent as
    // 1000 plus its own number.
    TableList table("", 1000, measure);
    table.AddColumn("number", true, 0);
    table.AddColumn("square", true, 0);
    for (int number = 1; number <= 60; ++number) {
        TableListRow& row = table.AddRow();
        // Columns are numbered from 1, while Rows() is indexed from 0: number 3 with its "[NULL]"
        // square is Rows()[2].
        table.SetCell(row, 1, std::to_string(number));
        table.SetCell(row, 2, number == 3 ? "[NULL]" : std::to_string(number * number));
    }
    TableWindowOwner owner;
    table.Show(owner);
    ASSERT_NE(owner.window, nullptr);
    TableListGrid& grid = owner.window->Grid();
    grid.grab();  // paints once, which lays the window out
    const TableListLayout& layout = table.Layout();
    // The bar's value is the number of the first row shown, so it reaches 60 and even the last row
    // can be scrolled to the top.
    EXPECT_EQ(grid.VerticalBar().maximum(), 60);
    EXPECT_EQ(grid.VerticalBar().geometry().x(), layout.dataRight);

    // One row height and two pixels below rowsTop lies just inside the second row, which is
    // Rows()[1].
    QTest::mouseClick(&grid, Qt::LeftButton, {},
                      QPoint(layout.dataLeft + 3, layout.rowsTop + layout.rowHeight + 2));
    EXPECT_EQ(table.SelectedCount(), 1);
    EXPECT_TRUE(table.Rows()[1].marked);
    QTest::mouseDClick(&grid, Qt::LeftButton, {}, QPoint(layout.dataLeft + 3, layout.rowsTop + 2));
    EXPECT_FALSE(table.Rows()[0].marked) << "a double click toggles twice";
    // Two row heights down is the third row, so the saved picture shows the "[NULL]" cell in a
    // marked row.
    QTest::mouseClick(&grid, Qt::LeftButton, {},
                      QPoint(layout.dataLeft + 3, layout.rowsTop + 2 * layout.rowHeight + 2));
    EXPECT_TRUE(grid.grab().save(ScreenshotPath("mornik-result-table")));

    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(table.FirstRowNumber(), 60);
    // The key has already moved the table; the bar is compared after another painting.
    grid.grab();
    EXPECT_EQ(grid.VerticalBar().value(), 60);
    QTest::keyClick(&grid, Qt::Key_Home);
    EXPECT_EQ(table.FirstRowNumber(), 1);
    // A page step moves on by the rows of one page: with 20 rows to a page, row 1 would be
    // followed by row 21.
    grid.VerticalBar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(table.FirstRowNumber(), 1 + layout.PageRows());

    table.OnCommand(1000 + TableList::kCloseCommand);
    EXPECT_FALSE(table.HasWindow());
    EXPECT_EQ(owner.focused, 1);
    // Runs a deferred delete of the closed window while the table and its owner still exist. The
    // grid reference must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The processor time of fetching every row of the query, each column bound, as the result
// table's own fetch does before it keeps the rows.
double FetchSeconds(const std::string& query) {
    DbConnection connection;
    // EXPECT is used because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(connection.Connect(kSource, "", ""));
    DbCommand command;
    command.SetText(query);
    DbStatement statement;
    EXPECT_TRUE(connection.Execute(command, statement));
    // The clock starts after the connection and the execution, so the describing, binding and
    // fetching are what is counted.
    const double start = ThreadSeconds();
    // The vector gets its full size at once because Bind is given addresses of its elements, which
    // growth would move. Columns count from 1 and elements from 0: column 2 uses descriptions[1].
    std::vector<DbColumnInfo> descriptions(statement.ColumnCount());
    for (int16_t number = 1; number <= statement.ColumnCount(); ++number) {
        EXPECT_TRUE(statement.Describe(number, descriptions[number - 1]));
        EXPECT_NE(statement.Bind(number, &descriptions[number - 1]), nullptr);
    }
    // The body is empty because the bound columns receive the values in Fetch itself.
    while (statement.Fetch()) {
    }
    // The time is taken before the statement and the connection are destroyed, so closing them is
    // not counted.
    return ThreadSeconds() - start;
}

// Compares two costs measured on the same machine instead of setting a limit in seconds, so a slow
// machine slows both sides of the comparison.
TEST_F(MornikWindowsTest, HundredThousandRowsOpenAtAFewTimesTheCostOfFetchingThem) {
    ASSERT_TRUE(Execute("DROP TABLE IF EXISTS big"));
    ASSERT_TRUE(Execute("CREATE TABLE big (id INTEGER, name VARCHAR(20), amount DOUBLE)"));
    // The recursion starts at 1 and adds 1 while x is below 100000, which makes exactly 100000
    // rows in one statement. The last is 100000, 'name 100000', 50000.0.
    ASSERT_TRUE(
        Execute("INSERT INTO big WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                "WHERE x < 100000) SELECT x, 'name ' || x, x * 0.5 FROM n"));
    CMornikView view(prompts);
    view.resize(600, 400);
    ASSERT_TRUE(view.Document().OpenConnection(kSource, "", ""));
    CancelOnError cancel;
    // The processor time a thread is given stretches with what else the machine runs, and the
    // open (memory for every row) stretches more than the fetch: the least of three opens is
    // compared with the least of three fetches. Keeping and showing the rows costs a few
    // fetches (two to three optimised, six with the sanitizers); a cost per row that grows, or
    // a paint of every row, is many times that.
    double opening = std::numeric_limits<double>::infinity();
    // Starting from infinity lets the first measured time replace it in std::min.
    double fetching = std::numeric_limits<double>::infinity();
    for (int attempt = 0; attempt < 3; ++attempt) {
        view.Document().ExecuteScript("SELECT id, name, amount FROM big", cancel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the last window
        // The script has already run, so the clock covers opening the window with its rows and the
        // first painting.
        const double start = ThreadSeconds();
        view.ShowLastResult();
        TableListWindow* window = TableWindowOf(view);
        ASSERT_NE(window, nullptr);
        window->Grid().grab();
        opening = std::min(opening, ThreadSeconds() - start);
        // Fetches the same query right after the opening, so both times are taken under similar
        // load.
        fetching = std::min(fetching, FetchSeconds("SELECT id, name, amount FROM big"));
    }
    const TableList* table = view.Document().ResultTable();
    EXPECT_EQ(table->RowCount(), 100000);
    // Twelve is twice the highest ratio named above: if the fetch takes 0.05 s, the opening must
    // stay below 0.6 s.
    EXPECT_LT(opening, 12 * fetching);
    // Shows that a painting took place; without it the upper limit below would also hold for a
    // count of 0.
    EXPECT_GT(table->LastPaintedRowCount(), 0u);
    EXPECT_LT(table->LastPaintedRowCount(), 100u) << "a paint visits the visible rows only";
}

// Follows the enabled state of five commands through one session: no connection, connected, a
// statement without rows, closed again, and at last no document window.
TEST_F(MornikWindowsTest, SqlCommandsFollowTheConnection) {
    CMainFrame frame(prompts);
    CMornikView& view = frame.NewDocument();
    frame.show();
    EXPECT_EQ(frame.windowTitle(), "VINTREL V2.7 (32 bit) - VINTREL1");
    // The values stand in the order open, close, execute, show result, look up tables. Comparing
    // them as one vector shows all five when one differs.
    const auto enabled = [&frame] {
        return std::vector<bool>{frame.openConnection->isEnabled(),
                                 frame.closeConnection->isEnabled(), frame.executeSql->isEnabled(),
                                 frame.showResult->isEnabled(), frame.tableLookup->isEnabled()};
    };
    // Showing a result is enabled before anything has run. Among the states compared here, it is
    // off just after the statement that changes no row.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, true, false}));

    MornikSettings().WriteText("ODBCsource", kSource);
    // The step must be queued before the trigger, which runs the dialog and returns when it is
    // done. The cast to a reference throws if another kind of dialog opens.
    prompts.steps.push_back([](QDialog& dialog) {
        auto& open = dynamic_cast<OpenConnectionDialog&>(dialog);
        EXPECT_EQ(open.Source(), kSource) << "the last source is offered";
        EXPECT_NE(open.source.findText(kSource), -1) << "the data sources are listed";
        return static_cast<int>(QDialog::Accepted);
    });
    frame.openConnection->trigger();
    ASSERT_TRUE(view.Document().IsConnected());
    EXPECT_TRUE(view.Document().Pane().Lines().back().text.ends_with(
        std::string("  ODBC source ") + kSource + " connection opened."));
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, true, true}));

    // A statement that changes no row leaves nothing to show.
    prompts.steps.push_back([](QDialog& dialog) {
        auto& execute = dynamic_cast<ExecuteDialog&>(dialog);
        EXPECT_EQ(execute.sourceLine.text().toStdString(), std::string("ODBC source: ") + kSource);
        // The SELECT finds a row, but the DELETE comes last and matches none, since staff holds id
        // 1. The last statement decides whether there is a result to show.
        execute.editor.setPlainText("SELECT id, name FROM staff;\nDELETE FROM staff WHERE id = 9");
        execute.show();
        // Enter in the editor runs the script instead of breaking the line.
        QTest::keyClick(&execute.editor, Qt::Key_Return);
        return static_cast<int>(QDialog::Accepted);
    });
    frame.executeSql->trigger();
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, false, true}));
    EXPECT_TRUE(frame.grab().save(ScreenshotPath("mornik-main-window")));

    // Closing frees the result statement, whose row count is then unknown (-1).
    frame.closeConnection->trigger();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, true, false}));
    EXPECT_TRUE(view.Document().Pane().Lines().back().text.ends_with("  ODBC connection closed"));

    frame.Area().closeAllSubWindows();
    // Deletes the closed sub-windows now, so that the frame is checked without a document. The
    // view reference must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.ActiveView(), nullptr);
    EXPECT_EQ(frame.windowTitle(), CMainFrame::kTitle);
    EXPECT_FALSE(frame.openConnection->isEnabled());

    // Esc ends the program without asking.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_Escape);
    EXPECT_FALSE(frame.isVisible());
}

// The dialog opens with the focus in the data source box: on a first start the name typed at
// once and Enter open the connection, and Enter alone opens the source offered.
TEST_F(MornikWindowsTest, EnterInTheOpenDialogOpensTheSourceInItsBox) {
    // Two rounds: with a name to type, the stored source is left empty and the typed name must do;
    // with nothing to type, kSource is stored and must be what Enter accepts.
    for (const char* typed : {kSource, ""}) {
        MornikSettings().WriteText("ODBCsource", *typed != 0 ? "" : kSource);
        CMornikView view(prompts);
        prompts.steps.push_back([typed](QDialog& dialog) {
            dialog.show();
            dialog.activateWindow();
            // The focus widget is settled once the window is active, so the wait comes before it
            // is asked for.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QWidget* focused = QApplication::focusWidget();
            if (focused == nullptr) {
                ADD_FAILURE() << "no focus";
                return static_cast<int>(QDialog::Rejected);
            }
            // The keys go to whatever widget has the focus, not to a named box, so a dialog that
            // opens with the focus elsewhere fails the test.
            QTest::keyClicks(focused, typed);
            QTest::keyClick(focused, Qt::Key_Return);
            EXPECT_FALSE(dialog.isVisible()) << typed;
            // Returns what Enter itself made of the dialog instead of a fixed code, so the view
            // connects on the dialog's own decision.
            return dialog.result();
        });
        view.OpenConnection();
        EXPECT_TRUE(view.Document().IsConnected())
            << typed << ::testing::PrintToString(prompts.warnings);
    }
}

// The menus answer to their own keys alone, and each key runs its command.
TEST_F(MornikWindowsTest, EachKeyRunsItsCommand) {
    MornikSettings().WriteText("ODBCsource", kSource);
    CMainFrame frame(prompts);
    CMornikView& first = frame.NewDocument();
    frame.show();
    // Activates the frame before each key, since a dialog or table window may have taken the
    // activation, and asks for the focus widget anew. A failed ASSERT leaves this lambda, not the
    // test.
    const auto press = [&frame](const char* key) {
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(key));
    };
    // The whole list is compared, so a key that is added or lost fails here as well.
    EXPECT_EQ(MenuKeys(frame), (std::vector<std::string>{"Ctrl+C", "Ctrl+F4", "Ctrl+N", "Esc", "F3",
                                                         "F4", "F5", "F6", "F7"}));

    // The new document becomes the active one, so the following keys act on it and not on the
    // first.
    press("Ctrl+N");
    ASSERT_EQ(frame.Area().subWindowList().size(), 2);
    CMornikView& second = *frame.ActiveView();
    prompts.steps.push_back([](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<OpenConnectionDialog*>(&dialog), nullptr);
        return static_cast<int>(QDialog::Accepted);
    });
    press("F4");
    ASSERT_TRUE(second.Document().IsConnected());
    prompts.steps.push_back([](QDialog& dialog) {
        auto& execute = dynamic_cast<ExecuteDialog&>(dialog);
        execute.editor.setPlainText("SELECT id, name FROM staff");
        Press(execute, "&Execute SQL");
        return static_cast<int>(QDialog::Accepted);
    });
    press("F5");
    prompts.steps.push_back([](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<TableLookupDialog*>(&dialog), nullptr);
        return static_cast<int>(QDialog::Rejected);
    });
    press("F7");
    // F4, F5 and F7 have each opened one dialog.
    EXPECT_EQ(prompts.dialogsRun, 3);
    press("F6");
    EXPECT_NE(TableWindowOf(second), nullptr);
    press("F3");
    EXPECT_FALSE(second.Document().IsConnected());

    press("Ctrl+C");
    // The sub-window count is polled with the event loop running, as the window may go only after
    // the key has been handled. The reference to the second view must not be used afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.Area().subWindowList().size() == 1; }));
    EXPECT_EQ(frame.ActiveView(), &first);
    press("Ctrl+F4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.Area().subWindowList().empty(); }));
    press("Esc");
    EXPECT_FALSE(frame.isVisible());
}

// Enter presses the default button of each dialog and Escape cancels it, wherever the focus
// starts; the Execute dialog's default button runs the statements and leaves it open. Each
// dialog's closing button closes it, and a layout places each of its widgets.
TEST_F(MornikWindowsTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    CMornikView view(prompts);
    DataTypeNames types;
    // One dialog with its expected behaviour. It holds a function that makes the dialog because
    // every case uses four fresh ones: for the layout check, for Enter, for Escape and for the
    // closing button.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        bool closedByEnter;
        const char* closingButton;
        QDialog::DialogCode closingResult;
    };
    const Case cases[] = {
        {"open", [] { return std::make_unique<OpenConnectionDialog>(nullptr); }, true, "&Cancel",
         QDialog::Rejected},
        {"error", [] { return std::make_unique<SqlErrorDialog>(nullptr, "failed"); }, true,
         "Cancel", QDialog::Rejected},
        {"execute",
         [&] { return std::make_unique<ExecuteDialog>(view.Document(), view, prompts, nullptr); },
         false, "&Return", QDialog::Accepted},
        {"lookup",
         [&] { return std::make_unique<TableLookupDialog>(view.Document(), prompts, nullptr); },
         false, "&Cancel", QDialog::Rejected},
        {"about", [] { return std::make_unique<AboutDialog>(nullptr); }, true, "OK",
         QDialog::Accepted},
    };
    for (const Case& dialogCase : cases) {
        EXPECT_EQ(UnplacedWidgets(*dialogCase.make()), std::vector<std::string>{})
            << dialogCase.name;
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            const std::unique_ptr<QDialog> dialog = dialogCase.make();
            dialog->show();
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get())) << dialogCase.name;
            QTest::keyClick(QApplication::focusWidget(), key);
            // Escape closes every dialog here, Enter just those marked so: "open" closes as
            // accepted, while "execute" stays visible after Enter and its result is not checked.
            const bool closed = key == Qt::Key_Escape || dialogCase.closedByEnter;
            EXPECT_EQ(dialog->isVisible(), !closed) << dialogCase.name << " " << key;
            if (closed) {
                EXPECT_EQ(dialog->result(),
                          key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected)
                    << dialogCase.name << " " << key;
            }
        }
        const std::unique_ptr<QDialog> dialog = dialogCase.make();
        dialog->show();
        Press(*dialog, dialogCase.closingButton);
        EXPECT_FALSE(dialog->isVisible()) << dialogCase.name;
        EXPECT_EQ(dialog->result(), dialogCase.closingResult) << dialogCase.name;
    }
    // The one warning comes from Enter in the lookup dialog, where no table is chosen. Comparing
    // the whole list also shows that the other dialogs warned of nothing.
    EXPECT_EQ(prompts.warnings,
              (std::vector<std::string>{"Select error: You must select a table name"}));
}

// Goes from a refused request without a chosen table, through the fetched list, to the columns
// dialog, whose generated statement ends up in a file.
TEST_F(MornikWindowsTest, TableLookupNeedsAChosenTable) {
    TempDirectory directory;
    const std::string statementFile = directory.Path("create.sql");
    CMornikView view(prompts);
    ASSERT_TRUE(view.Document().OpenConnection(kSource, "", ""));
    // Stored before the dialog is made, which then offers it in its name box. % matches any run of
    // characters, so the pattern finds staff.
    MornikSettings().WriteText("TableName", "sta%");
    TableLookupDialog lookup(view.Document(), prompts, nullptr);
    lookup.show();
    EXPECT_EQ(lookup.name.text(), "sta%");
    lookup.showColumns->click();
    EXPECT_EQ(prompts.warnings,
              (std::vector<std::string>{"Select error: You must select a table name"}));
    EXPECT_TRUE(lookup.isVisible()) << "the dialog stays open";
    EXPECT_EQ(prompts.dialogsRun, 0);

    Press(lookup, "&Fetch table names from database");
    EXPECT_EQ(lookup.count.text(), "1 table(s)");
    EXPECT_EQ(lookup.tables.currentIndex(), -1) << "nothing chosen yet";
    lookup.tables.setCurrentIndex(0);
    // Setting the index in code does not emit activated, which Qt sends for a choice by the user,
    // so the test emits it itself.
    emit lookup.tables.activated(0);
    prompts.steps.push_back([&](QDialog& dialog) {
        auto& columns = dynamic_cast<ColumnsDialog&>(dialog);
        EXPECT_EQ(columns.windowTitle(), "staff");
        EXPECT_EQ(UnplacedWidgets(columns), std::vector<std::string>{});
        EXPECT_EQ(columns.columns.count(), 2);
        Press(columns, "CREATE &TABLE");
        EXPECT_TRUE(columns.editor.toPlainText().isEmpty()) << "no column chosen";
        // Item 1 is the second column, so the SELECT names just that one.
        columns.columns.item(1)->setSelected(true);
        Press(columns, "SELECT &FROM");
        EXPECT_EQ(columns.editor.toPlainText().toStdString(), "SELECT name\n  FROM staff\n");
        Press(columns, "&Deselect all");
        EXPECT_EQ(columns.columns.selectedItems().size(), 0);
        Press(columns, "Select all");
        EXPECT_EQ(columns.columns.selectedItems().size(), 2) << "every column is marked";
        // With this box ticked, CREATE TABLE comes out on one line. The tick is also stored, which
        // is read back as NoBreaks below.
        columns.noBreaks.click();
        Press(columns, "CREATE &TABLE");
        EXPECT_EQ(columns.editor.toPlainText().toStdString(),
                  "CREATE TABLE staff (id INTEGER NOT NULL, name VARCHAR(40))\n");
        // The file choice has to be in place before the button that asks for it is pressed.
        prompts.files = {statementFile};
        Press(columns, "&Save in file");
        return static_cast<int>(QDialog::Rejected);
    });
    lookup.showColumns->click();
    EXPECT_EQ(prompts.dialogsRun, 1);
    // The fallback is 0, so a 1 can come only from a stored value.
    EXPECT_EQ(MornikSettings().ReadInteger("NoBreaks", 0), 1);
    EXPECT_EQ(ReadFileBytes(statementFile),
              "CREATE TABLE staff (id INTEGER NOT NULL, name VARCHAR(40))\n");
}

TEST_F(MornikWindowsTest, ExecuteDialogReadsAndSavesTheSourceFile) {
    TempDirectory directory;
    const std::string path = directory.Path("source.sql");
    // Binary mode keeps the \r\n exactly as written. The temporary stream closes at the end of
    // this statement, so the file is complete before the dialog reads it.
    std::ofstream(path, std::ios::binary) << "SELECT name\r\n  FROM staff;";
    CMornikView view(prompts);
    ExecuteDialog dialog(view.Document(), view, prompts, nullptr);
    prompts.files = {path};
    Press(dialog, "...");
    EXPECT_EQ(dialog.fileName.text().toStdString(), path);
    EXPECT_EQ(MornikSettings().ReadText("SqlFilename", ""), path);
    Press(dialog, "&Read source file");
    // The line ends have become plain \n, and the last line, which had none in the file, ends with
    // one too.
    EXPECT_EQ(dialog.editor.Text(), "SELECT name\n  FROM staff;\n");

    dialog.editor.setPlainText("DELETE FROM staff;\nSELECT 1");
    Press(dialog, "&Save source file");
    EXPECT_EQ(ReadFileBytes(path), "DELETE FROM staff;\nSELECT 1\n");
    // The name of a file that does not exist: the read must leave the editor's script as it was.
    dialog.fileName.setText(QString::fromStdString(directory.Path("missing.sql")));
    Press(dialog, "&Read source file");
    EXPECT_EQ(dialog.editor.Text(), "DELETE FROM staff;\nSELECT 1\n") << "the script stays";
}

// A failed statement asks whether to go on with the next ones; the last one's rows open in a
// table window.
TEST_F(MornikWindowsTest, ExecuteDialogAsksWhetherToGoOnAfterAFailureAndShowsTheResult) {
    CMornikView view(prompts);
    ASSERT_TRUE(view.Document().OpenConnection(kSource, "", ""));
    ExecuteDialog dialog(view.Document(), view, prompts, nullptr);
    dialog.editor.setPlainText("SELECT * FROM nosuch;\nSELECT name FROM staff");
    int asked = 0;
    // Makes a step that counts the question and gives the chosen answer. The code is captured by
    // value because the parameter is gone when the step runs; asked by reference, so that the test
    // sees the count.
    const auto answer = [&asked](QDialog::DialogCode code) {
        return [&asked, code](QDialog& error) {
            EXPECT_NE(dynamic_cast<SqlErrorDialog&>(error).message.text().indexOf("nosuch"), -1);
            ++asked;
            return static_cast<int>(code);
        };
    };
    // The last line of the pane tells how far the script got: an error line if it stopped at the
    // first statement, a notice if the second ran.
    const auto lastKind = [&] { return view.Document().Pane().Lines().back().kind; };
    prompts.steps.push_back(answer(QDialog::Rejected));
    Press(dialog, "&Execute SQL");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lastKind(), CMornikDoc::kErrorKind) << "the run ended at the failure";

    // The same script again, this time going on after the failure: the SELECT runs and leaves the
    // one row of staff to show.
    prompts.steps.push_back(answer(QDialog::Accepted));
    Press(dialog, "&Execute SQL");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(lastKind(), CMornikDoc::kNoticeKind);
    Press(dialog, "Show SELECT &result");
    ASSERT_NE(TableWindowOf(view), nullptr);
    EXPECT_EQ(view.Document().ResultTable()->RowCount(), 1);
}

// Here Escape closes the dialog but does not discard the edits: they reach the names object and
// the settings, box 12 under keyword12.
TEST_F(MornikWindowsTest, DataTypeDialogKeepsItsBoxesOnEscape) {
    DataTypeNames types;
    DataTypeDialog dialog(types, prompts, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.Box(12).text(), "VARCHAR");
    dialog.Box(12).setText("TEXT");
    dialog.notNull.setText("NOT NULL CHECK");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(types.NameOf(12), "TEXT");
    EXPECT_EQ(types.NotNullText(), "NOT NULL CHECK");
    EXPECT_EQ(MornikSettings().ReadText("keyword12", ""), "TEXT");
}

TEST_F(MornikWindowsTest, DataTypeDialogButtonsSaveLoadAndResetTheNames) {
    TempDirectory directory;
    const std::string path = directory.Path("types.txt");
    DataTypeNames types;
    DataTypeDialog dialog(types, prompts, nullptr);
    EXPECT_EQ(UnplacedWidgets(dialog), std::vector<std::string>{});
    dialog.Box(12).setText("TEXT");
    prompts.files = {path};
    Press(dialog, "&Save to file");
    // The file holds a line with the default name, an equals sign and the name in use. The line
    // breaks in the search text make it match a whole line.
    EXPECT_NE(ReadFileBytes(path).find("\nVARCHAR=TEXT\n"), std::string::npos);
    // Puts the default back first, so the TEXT found after loading can come only from the file.
    Press(dialog, "&Reset to defaults");
    EXPECT_EQ(dialog.Box(12).text(), "VARCHAR");
    prompts.files = {path};
    Press(dialog, "&Load form file");
    EXPECT_EQ(dialog.Box(12).text(), "TEXT");
    prompts.files = {directory.Path("missing.txt")};
    Press(dialog, "&Load form file");
    // The file that could not be opened gives the single warning, with the system's own error
    // text; saving and loading the existing file gave none.
    EXPECT_EQ(prompts.warnings,
              (std::vector<std::string>{"File IO error: No such file or directory"}));
}

}  // namespace
}  // namespace mornik
