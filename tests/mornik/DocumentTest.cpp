/*
 * Drives the document the way a window would, but with small substitutes for warnings, text
 * measuring, the table window and the error prompt. A connection is opened, ExecuteScript runs
 * statements and writes lines to the message pane, and ShowResult turns the last result into a
 * table whose cells the tests read. Several tests send the same query through RunBatch too and
 * compare the exported bytes, so the table and the export have to agree. A new script drops the
 * table of the one before, so ShowResult comes after each execution whose rows are read.
 */
#include "programs/mornik/CMornikDoc.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <deque>
#include <string>
#include <vector>

#include "MornikDatabaseTest.h"
#include "programs/mornik/BatchRunner.h"
#include "programs/mornik/DataTypeNames.h"
#include "programs/mornik/MornikSettings.h"
#include "programs/mornik/UserNotice.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"

namespace mornik {
namespace {

// Keeps warnings as "caption: text" instead of showing them, so a test can require that none came
// or look at how one begins.
class SilentNotice : public UserNotice {
public:
    void Warn(const std::string& text, const std::string& caption) override {
        warnings.push_back(caption + ": " + text);
    }
    std::vector<std::string> warnings;
};

// Gives seven units for each byte and a height of ten, so table layout does not depend on a font
// or a screen.
class FixedMeasure : public TableTextMeasure {
public:
    int32_t TextWidth(std::string_view text) const override {
        return static_cast<int32_t>(text.size()) * 7;
    }
    int32_t TextHeight() const override { return 10; }
};

// Plays both the owner and the window. Because it hands itself out as the view, one object can
// count how often a table was opened and how often an existing one was brought to the front.
class WindowlessOwner : public TableListOwner, public TableListView {
public:
    TableListView* OpenTableWindow(TableList&) override {
        ++opened;
        return this;
    }
    void TakeFocus() override {}
    void Repaint() override {}
    void RepaintArea(const TableRect&) override {}
    void Raise() override { ++raised; }
    void Close() override {}

    int opened = 0;
    int raised = 0;
};

// Answers the execution errors in turn and keeps their messages.
class ScriptedErrorPrompt : public SqlErrorPrompt {
public:
    bool ContinueAfter(const std::string& message) override {
        messages.push_back(message);
        // Without a scripted answer the run continues. The answer is read before it is removed
        // from the queue, since front() needs an element.
        const bool answer = answers.empty() || answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return answer;
    }
    std::deque<bool> answers;
    std::vector<std::string> messages;
};

class DocumentTest : public MornikDatabaseTest {
protected:
    // The document is prepared as for a new file before each test. The members are already
    // constructed when this body runs.
    DocumentTest() { document.OnNewDocument(); }

    // Requires at least one line in the pane, as back() on an empty list is undefined.
    const MessageLine& LastLine() { return document.Pane().Lines().back(); }

    // The rows of the query come the same in the result table and, with the delimiter ';', in
    // a batch export.
    void ExpectRowsInTableAndExport(const std::string& query,
                                    const std::vector<std::vector<std::string>>& rows) {
        // A failing ASSERT leaves this helper but not the test that called it, so statements after
        // the call still run.
        ASSERT_TRUE(document.OpenConnection(GetParam(), "", ""));
        document.ExecuteScript(query, prompt);
        document.ShowResult(owner);
        EXPECT_EQ(Cells(), rows);
        EXPECT_TRUE(notice.warnings.empty());

        TempDirectory directory;
        const std::string output = directory.Path("out.txt");
        // The output path follows "=", the source follows /s and the delimiter stands directly
        // after /d. The rest of the line is the query.
        EXPECT_TRUE(RunBatch("=" + output + " /s" + GetParam() + " /d; " + query));
        std::string exported;
        for (const std::vector<std::string>& row : rows) {
            for (const std::string& cell : row) {
                // The delimiter follows each cell, the last one too, so a row of "1" and "x" is
                // exported as 1;x; and a line end.
                exported += cell + ";";
            }
            exported += "\r\n";
        }
        // Compares bytes, so the CR LF line ends and the UTF-8 encoding count as well.
        EXPECT_EQ(ReadFileBytes(output), exported);
    }

    // The cells of the result table's rows.
    std::vector<std::vector<std::string>> Cells() {
        std::vector<std::vector<std::string>> cells;
        // The result table must exist, so ShowResult has to run first; executing a script takes
        // the table away again.
        for (const TableListRow& row : document.ResultTable()->Rows()) {
            cells.push_back(row.cells);
        }
        return cells;
    }

    TemporaryRegistry registry;
    // The notice and the measure are passed to the document's constructor and therefore have to be
    // declared above it. Members are destroyed in reverse order, so both also outlive it.
    SilentNotice notice;
    FixedMeasure measure;
    WindowlessOwner owner;  // outlives the result table's window
    CMornikDoc document{notice, measure};
    ScriptedErrorPrompt prompt;
};

TEST_P(DocumentTest, ConnectionOpensAndClosesWithNotices) {
    EXPECT_FALSE(document.IsConnected());
    EXPECT_FALSE(document.OpenConnection("NoSuchSource", "", ""));
    EXPECT_EQ(LastLine().kind, CMornikDoc::kErrorKind);
    // A failed attempt must not be remembered as the source used last. The name is saved once a
    // connection succeeds, as checked further down.
    EXPECT_EQ(MornikSettings().ReadText("ODBCsource", "none"), "none");

    ASSERT_TRUE(document.OpenConnection(GetParam(), "", ""));
    EXPECT_TRUE(LastLine().text.ends_with(std::string("  ODBC source ") + GetParam() +
                                          " connection opened."))
        << LastLine().text;
    EXPECT_EQ(LastLine().kind, CMornikDoc::kNoticeKind);
    EXPECT_EQ(document.SourceName(), GetParam());
    EXPECT_EQ(MornikSettings().ReadText("ODBCsource", ""), GetParam());
    document.Catalog().FetchTables("", "", "staff");
    EXPECT_FALSE(document.Catalog().Entries().empty());

    document.CloseConnection();
    EXPECT_FALSE(document.IsConnected());
    EXPECT_TRUE(LastLine().text.ends_with("  ODBC connection closed"));
    // Asking again after closing has to empty the list, not leave the entries fetched while
    // connected.
    document.Catalog().FetchTables("", "", "staff");
    EXPECT_TRUE(document.Catalog().Entries().empty());
}

TEST_P(DocumentTest, AConnectionTakesTheTypeNamesOfTheSettings) {
    DataTypeNames saved;
    saved.SetName(SQL_VARCHAR, "TEXT");
    saved.SetNotNullText("NN");
    saved.SetNullText("NULL");
    // The names are saved before the connection is opened, because opening it is what makes the
    // document take them over.
    saved.SaveSettings(MornikSettings());
    ASSERT_TRUE(document.OpenConnection(GetParam(), "", ""));
    EXPECT_EQ(document.Types().NameOf(SQL_VARCHAR), "TEXT");
    // A type whose name was not changed keeps its own name next to the changed one.
    EXPECT_EQ(document.Types().NameOf(SQL_CHAR), "CHAR");
    EXPECT_EQ(document.Types().NotNullText(), "NN");
    EXPECT_EQ(document.Types().NullText(), "NULL");
}

TEST_P(DocumentTest, ExecutesStatementsAndBuildsTheResultOnce) {
    ASSERT_TRUE(document.OpenConnection(GetParam(), "", ""));
    EXPECT_TRUE(document.CanShowResult()) << "nothing executed yet";
    document.ExecuteScript(
        "INSERT INTO staff VALUES (2, 'Jones', 'x'); SELECT nosuch FROM staff;\n"
        "-- the rows\nSELECT id, name, note FROM staff ORDER BY id",
        prompt);
    // Of the three statements one fails, and the prompt has no scripted answer, so the run goes on
    // to the last SELECT.
    ASSERT_EQ(prompt.messages.size(), 1u);
    // The first 2 belongs to the notice of the opened connection. The script's first line holds
    // two statements, so its single 1 is followed by both a 2 for the INSERT and a 3 for the
    // failing SELECT.
    std::vector<int32_t> kinds;
    for (const MessageLine& line : document.Pane().Lines()) {
        kinds.push_back(line.kind);
    }
    // The source lines, an OK, the error, the comment, the last line and its OK.
    EXPECT_EQ(kinds, (std::vector<int32_t>{2, 1, 2, 3, 1, 1, 2}));
    EXPECT_TRUE(document.Pane().Lines()[3].text.ends_with(prompt.messages[0]));
    EXPECT_TRUE(document.CanShowResult());

    document.ShowResult(owner);
    TableList* table = document.ResultTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Title(), "Table");
    ASSERT_EQ(table->Columns().size(), 3u);
    EXPECT_EQ(table->Columns()[1].title, "name");
    EXPECT_EQ(Cells(), (std::vector<std::vector<std::string>>{{"1", "Smith", "[NULL]"},
                                                              {"2", "Jones", "x"}}));
    EXPECT_EQ(owner.opened, 1);
    document.ShowResult(owner);
    EXPECT_EQ(owner.raised, 1) << "a built result is only shown again";
    EXPECT_EQ(document.ResultTable(), table);

    // Cancel ends the loop: the DELETE after the failing statement does not run.
    prompt.answers = {false};
    document.ExecuteScript("SELECT nosuch FROM staff;\nDELETE FROM staff", prompt);
    // The prompt collects messages over the whole test: one from the first script and one from
    // this one.
    EXPECT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM staff"), "2");
    // The table from the earlier script is gone even though the new script failed at its first
    // statement.
    EXPECT_EQ(document.ResultTable(), nullptr);

    // An empty editor runs the script from before again.
    prompt.answers = {true};
    // The repeated script is the one with the failing SELECT and the DELETE. This time the prompt
    // answers true, so the DELETE runs and the table ends up empty.
    document.ExecuteScript("", prompt);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM staff"), "0");
    document.ExecuteScript("DELETE FROM staff WHERE id = 99", prompt);
    // A statement that returns no columns and changed no row leaves nothing to show, whereas an
    // empty SELECT still has its columns.
    EXPECT_FALSE(document.CanShowResult()) << "no row changed";
    document.ExecuteScript("SELECT id FROM staff", prompt);
    EXPECT_TRUE(document.CanShowResult()) << "an empty result can be shown";
}

TEST_P(DocumentTest, CellsFollowTheColumnTypes) {
    ASSERT_TRUE(document.OpenConnection(GetParam(), "", ""));
    // Removes a table left by an earlier run, which would make the CREATE below fail. The result
    // is ignored because the table may not exist.
    Execute("DROP TABLE IF EXISTS kinds");
    ASSERT_TRUE(Execute(
        "CREATE TABLE kinds (d DOUBLE PRECISION, r REAL, s SMALLINT, t TIMESTAMP, dt DATE)"));
    // The fraction .05 has to come back as 050000000: nanoseconds filled on the right, with the
    // leading zero kept.
    ASSERT_TRUE(
        Execute("INSERT INTO kinds VALUES (123456.78, 1984.62, -3, "
                "'2001-10-04 09:56:17.05', '2001-10-04')"));
    ASSERT_TRUE(Execute("INSERT INTO kinds VALUES (NULL, NULL, NULL, NULL, NULL)"));
    document.ExecuteScript("SELECT d, r, s, t, dt FROM kinds ORDER BY s", prompt);
    document.ShowResult(owner);
    const std::vector<std::vector<std::string>> cells = Cells();
    // Stops here on a wrong row count, because the message at the end reads both rows by index.
    ASSERT_EQ(cells.size(), 2u);
    const std::vector<std::string> nulls(5, "[NULL]");
    // Numbers read as the export writes them, whole.
    const std::vector<std::string> values{"123456.78", "1984.62", "-3",
                                          "2001-10-04 09:56:17.050000000", "2001-10-04"};
    // NULLs sort first in one database and last in the other.
    EXPECT_TRUE((cells == std::vector<std::vector<std::string>>{nulls, values}) ||
                (cells == std::vector<std::vector<std::string>>{values, nulls}))
        << cells[0][0] << "|" << cells[0][2] << "|" << cells[1][0] << "|" << cells[1][2];
}

TEST_P(DocumentTest, EmptyResultsShowTheirColumnsOnly) {
    // With nothing executed, ShowResult still builds a table, one without columns, instead of
    // leaving a null pointer.
    document.ShowResult(owner);
    ASSERT_NE(document.ResultTable(), nullptr) << "before any execution";
    EXPECT_TRUE(document.ResultTable()->Columns().empty());

    ASSERT_TRUE(document.OpenConnection(GetParam(), "", ""));
    document.ExecuteScript("SELECT id, name FROM staff WHERE id = 0", prompt);
    document.ShowResult(owner);
    EXPECT_EQ(document.ResultTable()->Columns().size(), 2u);
    EXPECT_EQ(document.ResultTable()->RowCount(), 0);

    // A failing statement leaves its result empty.
    document.ExecuteScript("SELECT nosuch FROM staff", prompt);
    // The failing statement must not bring back the two columns of the query before it.
    document.ShowResult(owner);
    EXPECT_TRUE(document.ResultTable()->Columns().empty());
    EXPECT_TRUE(notice.warnings.empty());
}

// Numbers of full width and UTF-8 text come out whole, in the result table as in the export.
TEST_P(DocumentTest, FullWidthValuesAreWholeInTheTableAndTheExport) {
    Execute("DROP TABLE IF EXISTS wide");
    ASSERT_TRUE(Execute(
        "CREATE TABLE wide (k INTEGER, b BIGINT, n DECIMAL(15,1), f DECIMAL(1,1), s VARCHAR(5), "
        "t VARCHAR(10))"));
    // The smallest 64-bit number is written as a subtraction, since its digits without the minus
    // are one too large for the type. The values fill their widths: BIGINT takes 19 digits and a
    // sign, DECIMAL(15,1) takes 15 digits, sign and point, and -0.5 has the zero before the point.
    ASSERT_TRUE(
        Execute("INSERT INTO wide VALUES (1, -9223372036854775807 - 1, -99999999999999.9, -0.5, "
                "'Gr\u00fc\u00dfe', 'Gr\u00fc\u00dfe\u20ac\u20ac\u20ac\u20ac\u20ac')"));
    ASSERT_TRUE(
        Execute("INSERT INTO wide VALUES (2, 9223372036854775807, 99999999999999.9, 0.5, 'abcde', "
                "'\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac')"));
    const std::vector<std::vector<std::string>> rows = {
        {"-9223372036854775808", "-99999999999999.9", "-0.5", "Gr\u00fc\u00dfe",
         "Gr\u00fc\u00dfe\u20ac\u20ac\u20ac\u20ac\u20ac"},
        {"9223372036854775807", "99999999999999.9", "0.5", "abcde",
         "\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac"}};
    ExpectRowsInTableAndExport("SELECT b, n, f, s, t FROM wide ORDER BY k", rows);
    Execute("DROP TABLE wide");

    // A cell shows at most 1024 bytes, cut after a whole character.
    std::string accents;
    // One letter and 600 two-byte characters make 1201 bytes in 601 characters, within the
    // column's 1000 characters but beyond what a cell shows.
    for (int i = 0; i < 600; ++i) {
        accents += "\u00e9";
    }
    Execute("DROP TABLE IF EXISTS long_text");
    ASSERT_TRUE(Execute("CREATE TABLE long_text (t VARCHAR(1000))"));
    ASSERT_TRUE(Execute("INSERT INTO long_text VALUES ('a" + accents + "')"));
    document.ExecuteScript("SELECT t FROM long_text", prompt);
    document.ShowResult(owner);
    // After the letter 1023 bytes are left, enough for 511 whole characters of two bytes. The cell
    // therefore holds 1 + 1022 = 1023 bytes, since byte 1024 would be half a character.
    EXPECT_EQ(Cells(), (std::vector<std::vector<std::string>>{{"a" + accents.substr(0, 1022)}}));
    Execute("DROP TABLE long_text");
}

MORNIK_ON_EACH_DATABASE(DocumentTest);

// SQLite keeps any 64-bit integer whatever the column's declared type (a BIT too): the value
// comes out whole in the result table and in the export, or its row fails.
class DocumentSqliteTest : public DocumentTest {};

TEST_P(DocumentSqliteTest, IntegersBeyondTheirDeclaredTypeComeWholeOrFail) {
    ASSERT_TRUE(Execute(
        "CREATE TABLE counts (k INTEGER PRIMARY KEY, i INTEGER, s SMALLINT, t TINYINT, b BIT)"));
    // The values lie outside what their declared types would hold: 5000000000 exceeds 32 bits,
    // 70000 exceeds 16 bits, -1 is below an unsigned byte and 256 is no bit.
    ASSERT_TRUE(Execute("INSERT INTO counts VALUES (5000000000, 1700000000123, 70000, -1, 256)"));
    ASSERT_TRUE(Execute("INSERT INTO counts VALUES (5000000001, 3000000000, -32769, 256, 2)"));
    const std::string query = "SELECT k, i, s, t, b FROM counts ORDER BY k";
    ExpectRowsInTableAndExport(query, {{"5000000000", "1700000000123", "70000", "-1", "256"},
                                       {"5000000001", "3000000000", "-32769", "256", "2"}});

    TempDirectory directory;
    const std::string output = directory.Path("out.txt");
    // Twenty-six letters in an INTEGER column are too long for the buffer of a number. Cutting
    // them would falsify the value, so the row has to fail.
    ASSERT_TRUE(
        Execute("INSERT INTO counts VALUES (5000000002, 'abcdefghijklmnopqrstuvwxyz', 0, 0, 0)"));
    // The batch reports failure, yet the rows exported before the bad one stay in the file,
    // followed by the message that names the column. Without /d a comma ends each cell, and with
    // /m the OK and the error are written too.
    EXPECT_FALSE(RunBatch("=" + output + " /s" + GetParam() + " /m " + query));
    EXPECT_EQ(ReadFileBytes(output),
              "OK\r\n5000000000,1700000000123,70000,-1,256,\r\n"
              "5000000001,3000000000,-32769,256,2,\r\n"
              "The value of column 2 (i) does not fit its buffer\r\n");
    Execute("DROP TABLE counts");
}

// SQLite keeps any text in a DATE, TIME, TIMESTAMP or FLOAT column: a value that is no value of
// its column's type comes as the text it is, never cut to a date, read as today's date, as the
// number it starts with or as NULL.
TEST_P(DocumentSqliteTest, HeldValuesOfDatesTimesAndNumbersComeWhole) {
    ASSERT_TRUE(Execute("CREATE TABLE held (k INTEGER, d DATE, t TIME, s TIMESTAMP, f FLOAT)"));
    ASSERT_TRUE(
        Execute("INSERT INTO held VALUES (1, '2024-02-03 10:20:30.000', '2024-02-03 10:20:30', "
                "'10:20:30', 'abc')"));
    ASSERT_TRUE(Execute(
        "INSERT INTO held VALUES (2, '2024-2-3', '10:20:30.5', '2024-02-03 10:20:30.1234567891', "
        "'12abc')"));
    ASSERT_TRUE(Execute("INSERT INTO held VALUES (3, 'hello', '25:00:00', 'x', 2.5)"));
    // Values that fit their type are still read as that type: 2024-2-3 comes out as 2024-02-03.
    // The timestamp with ten decimals stays text, because a timestamp holds nine.
    ExpectRowsInTableAndExport(
        "SELECT d, t, s, f FROM held ORDER BY k",
        {{"2024-02-03 10:20:30.000", "2024-02-03 10:20:30", "10:20:30", "abc"},
         {"2024-02-03", "10:20:30.5", "2024-02-03 10:20:30.1234567891", "12abc"},
         {"hello", "25:00:00", "x", "2.5"}});
    Execute("DROP TABLE held");
}

// These tests depend on SQLite's loose column types, so they run on that source alone. The tests
// of the base fixture are not repeated here.
INSTANTIATE_TEST_SUITE_P(Sqlite, DocumentSqliteTest, ::testing::Values(OdbcTestDatabases::kSqlite));

// Read through a cursor two rows at a time: a fetch fails after two rows were delivered.
class DocumentCursorTest : public DocumentTest {};

TEST_P(DocumentCursorTest, AFetchThatFailsAfterRowsIsShownWithTheRows) {
    ASSERT_TRUE(document.OpenConnection(GetParam(), "", ""));
    // Integer division gives 1/2 = 0 for x = 1 and 1/1 = 1 for x = 2, then x = 3 divides by zero.
    // The first two rows are fetched together, so the error comes with the next fetch.
    document.ExecuteScript("SELECT x, 1/(3-x) FROM generate_series(1,6) x", prompt);
    document.ShowResult(owner);
    EXPECT_EQ(Cells(), (std::vector<std::vector<std::string>>{{"1", "0"}, {"2", "1"}}));
    // The failure is told once, and the table keeps the rows that had already arrived.
    ASSERT_EQ(notice.warnings.size(), 1u);
    EXPECT_TRUE(notice.warnings[0].starts_with("Fetch Error: ")) << notice.warnings[0];
    EXPECT_NE(notice.warnings[0].find("division by zero"), std::string::npos);
}

// Needs the source that reads through a cursor. Otherwise the server would compute the whole
// result first, and the error would come from executing the query and not from a fetch.
INSTANTIATE_TEST_SUITE_P(Cursor, DocumentCursorTest,
                         ::testing::Values(OdbcTestDatabases::kPostgresCursor));

}  // namespace
}  // namespace mornik
