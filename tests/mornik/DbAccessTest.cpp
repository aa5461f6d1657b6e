/*
 * Runs the ODBC access classes against real data sources, using the connection that the fixture
 * provides. A command carries the SQL and its parameters, executing it fills a statement, and the
 * statement describes, binds and fetches columns. Failures are read from the single DbEnvironment
 * instance, which the tests share, so a test that closes it has to open it again. The last two
 * tests use that environment without the fixture.
 */
#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MornikDatabaseTest.h"
#include "programs/mornik/ColumnConversions.h"

namespace mornik {
namespace {

class DbAccessTest : public MornikDatabaseTest {};

TEST_P(DbAccessTest, FetchesRowsIntoBoundColumns) {
    DbCommand command;
    command.SetText("SELECT id, name, note FROM staff");
    DbStatement statement;
    ASSERT_TRUE(connection.Execute(command, statement));
    EXPECT_EQ(DbEnvironment::Instance().Message(), "OK");
    ASSERT_EQ(statement.ColumnCount(), 3);
    DbColumnInfo name;
    ASSERT_TRUE(statement.Describe(2, name));
    EXPECT_EQ(name.name, "name");
    EXPECT_EQ(name.cType, SQL_C_CHAR);
    // Columns are bound before the fetch, because the fetch is what puts the row into their
    // buffers.
    DbColumn* id = statement.Bind(1);
    ASSERT_NE(id, nullptr);
    // Binding a column again returns the same object, so the pointer obtained earlier still sees
    // the fetched values.
    EXPECT_EQ(statement.Bind(1), id);
    const DbColumn* nameColumn = statement.Bind(2);
    const DbColumn* note = statement.Bind(3);
    ASSERT_TRUE(nameColumn != nullptr && note != nullptr);
    ASSERT_TRUE(statement.Fetch());
    int32_t number = 0;
    EXPECT_TRUE(id->ToLong(number));
    EXPECT_EQ(number, 1);
    std::string text;
    EXPECT_TRUE(nameColumn->ToText(text));
    EXPECT_EQ(text, "Smith");
    EXPECT_FALSE(note->ToText(text));
    EXPECT_FALSE(statement.Fetch());
    EXPECT_TRUE(statement.AtEnd());
    // Fetching past the end stays false and does not start over.
    EXPECT_FALSE(statement.Fetch());
}

TEST_P(DbAccessTest, BindsParametersInOrder) {
    DbCommand command;
    command.SetText("INSERT INTO staff (id, name, note) VALUES (?, ?, ?)");
    DbColumnInfo integer;
    integer.sqlType = SQL_INTEGER;
    integer.precision = 10;
    MapSqlType(integer);
    // AddParameter returns the new parameter's column, which is filled at once. The order of the
    // numbers matches the question marks.
    command.AddParameter(1, integer).SetFromText("2");
    DbColumnInfo text;
    text.sqlType = SQL_CHAR;
    text.precision = 5;
    MapSqlType(text);
    command.AddParameter(2, text).SetFromText("Jones");
    // A null parameter still needs its type, so it gets the same description as the text before
    // it.
    command.AddParameter(3, text).SetNull();
    DbStatement statement;
    ASSERT_TRUE(connection.Execute(command, statement)) << DbEnvironment::Instance().Message();
    EXPECT_EQ(statement.RowCount(), 1);
    EXPECT_EQ(Value("SELECT name FROM staff WHERE id = 2"), "Jones");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM staff WHERE id = 2 AND note IS NULL"), "1");
}

TEST_P(DbAccessTest, FailuresLeaveTheDriverDiagnostic) {
    DbCommand command;
    command.SetText("SELECT * FROM nosuch");
    DbStatement statement;
    EXPECT_FALSE(connection.Execute(command, statement));
    const std::string message = DbEnvironment::Instance().Message();
    EXPECT_NE(message, "OK");
    // Finding the table's name shows that the text is the database's own explanation and not a
    // general one.
    EXPECT_NE(message.find("nosuch"), std::string::npos) << message;
    EXPECT_TRUE(statement.AtEnd());

    DbConnection closed;
    EXPECT_FALSE(closed.Execute(command, statement));
    // Executing on a connection that was not opened fails without replacing the message, so after
    // such a failure the message still belongs to the earlier error.
    EXPECT_EQ(DbEnvironment::Instance().Message(), message);
}

TEST_P(DbAccessTest, DisconnectFreesTheStatements) {
    DbCommand command;
    command.SetText("SELECT id FROM staff");
    DbStatement statement;
    ASSERT_TRUE(connection.Execute(command, statement));
    ASSERT_NE(statement.Bind(1), nullptr);
    // The statement object outlives its handle. Afterwards it has to answer harmlessly: no row, 0
    // columns, and -1 for an unknown row count.
    connection.Disconnect();
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_FALSE(statement.IsAllocated());
    EXPECT_FALSE(statement.Fetch());
    EXPECT_EQ(statement.ColumnCount(), 0);
    EXPECT_EQ(statement.RowCount(), -1);
}

TEST_P(DbAccessTest, DestroyedConnectionLeavesTheEnvironment) {
    auto other = std::make_unique<DbConnection>();
    ASSERT_TRUE(other->Connect(GetParam(), "", ""));
    DbStatement statement;
    ASSERT_TRUE(statement.Allocate(*other));
    // Destroying the connection releases the statement allocated on it, although the statement
    // object itself lives on.
    other.reset();
    EXPECT_FALSE(statement.IsAllocated());
    // Closing the environment disconnects the connections still open, and only those.
    DbEnvironment::Instance().Close();
    EXPECT_FALSE(connection.IsConnected());
    // The environment is shared by the whole process, so it is opened again for the tests that
    // follow.
    ASSERT_TRUE(DbEnvironment::Instance().Open());
}

TEST_P(DbAccessTest, ValueLongerThanTheLimitIsCutAndReported) {
    DbCommand command;
    // Both queries give 40000 characters, as hex writes two digits for each of the 20000 bytes.
    command.SetText(IsPostgres() ? "SELECT repeat('a', 40000)" : "SELECT hex(zeroblob(20000))");
    DbStatement statement;
    ASSERT_TRUE(connection.Execute(command, statement)) << DbEnvironment::Instance().Message();
    DbColumnInfo description;
    ASSERT_TRUE(statement.Describe(1, description));
    // Sets the largest size by hand, so the cut comes at the limit whatever length the driver
    // describes for an expression.
    description.bufferSize = kMaxValueSize;
    DbColumn* column = statement.Bind(1, &description);
    ASSERT_NE(column, nullptr);
    std::string message;
    DbColumn* truncated = nullptr;
    // A cut text does not fail the fetch. The row is delivered, and the second output names the
    // column that lost its end.
    ASSERT_TRUE(statement.Fetch(&message, &truncated));
    EXPECT_EQ(truncated, column);
    EXPECT_EQ(column->Indicator(), kMaxValueSize);
    std::string text;
    column->ToText(text);
    EXPECT_EQ(text.size(), static_cast<size_t>(kMaxValueSize));
}

TEST_P(DbAccessTest, TimestampsReadWithTheirFraction) {
    ASSERT_TRUE(Execute("CREATE TABLE stamps (t TIMESTAMP, d DATE)"))
        << DbEnvironment::Instance().Message();
    ASSERT_TRUE(Execute("INSERT INTO stamps VALUES ('2001-10-04 09:56:17.5', '2001-10-04')"));
    EXPECT_EQ(Value("SELECT t FROM stamps"), "2001-10-04-09:56:17.500000000");
    EXPECT_EQ(Value("SELECT d FROM stamps"), "2001-10-04");
    // CREATE TABLE above would fail on a table left in the database.
    Execute("DROP TABLE stamps");
}

MORNIK_ON_EACH_DATABASE(DbAccessTest);

TEST(DbEnvironmentTest, ListsEveryDataSourceEachTimeItIsRead) {
    DbEnvironment& environment = DbEnvironment::Instance();
    ASSERT_TRUE(environment.Open());
    // The listing ends with an empty result, and the next call has to begin again at the first
    // source. A second round that found nothing would show a position that was not reset.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> names;
        while (const auto name = environment.NextDataSource()) {
            names.push_back(*name);
        }
        EXPECT_NE(std::find(names.begin(), names.end(), OdbcTestDatabases::kSqlite), names.end())
            << round;
        // The exact count also catches a source listed twice or passed over: three with PostgreSQL
        // available, otherwise one.
        EXPECT_EQ(names.size(), OdbcTestDatabases::PostgresUnavailable().empty() ? 3u : 1u);
    }
}

TEST(DbEnvironmentTest, UnknownDataSourceFailsWithTheDriverManagersMessage) {
    DbConnection connection;
    EXPECT_FALSE(connection.Connect("NoSuchSource", "", ""));
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_NE(DbEnvironment::Instance().Message(), "OK");
    EXPECT_FALSE(DbEnvironment::Instance().Message().empty());
}

}  // namespace
}  // namespace mornik
