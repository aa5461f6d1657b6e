// The access library on its own, against the SQLite data source.
#include <gtest/gtest.h>

#include "OdbcTestDatabases.h"
#include "datastores/odbc/ODBC_Connection.h"
#include "datastores/odbc/OdbcEnvironment.h"
#include "datastores/odbc/OdbcSqlCommand.h"
#include "datastores/odbc/OdbcStatement.h"

namespace {

// Drives the connection, command and statement classes directly, with no script interpreter in
// between. SetUp acquires the process-wide environment before it opens the connection, and
// TearDown undoes both in reverse order. Run sends one SQL text through the shared statement,
// whose result a test then reads by binding columns and fetching. Tables outlive a test in the
// data source, so tests that create one drop it first.
class OdbcLibrary : public ::testing::Test {
protected:
    // A failed assertion here skips the test body but not TearDown, so Close can meet a connection
    // that never opened.
    void SetUp() override {
        ASSERT_TRUE(OdbcEnvironment::Instance().Acquire());
        ASSERT_TRUE(
            connection.Open(TextString(OdbcTestDatabases::kSqlite), TextString(), TextString()))
            << OdbcEnvironment::GetLastError();
    }
    void TearDown() override {
        connection.Close();
        OdbcEnvironment::Instance().Release();
    }

    bool Run(const char* sql) {
        OdbcSqlCommand command{TextString(sql)};
        return connection.Execute(command, statement);
    }

    ODBC_Connection connection;
    // Destroyed only after TearDown has closed the connection, unlike the statements local to a
    // test, which are gone before it.
    OdbcStatement statement;
};

TEST_F(OdbcLibrary, APreparedCommandIsPreparedOnceAndRunsWithNewValues) {
    ASSERT_TRUE(Run("DROP TABLE IF EXISTS numbers"));
    ASSERT_TRUE(Run("CREATE TABLE numbers (n INTEGER PRIMARY KEY, t VARCHAR(10))"));
    OdbcSqlCommand insert{TextString("INSERT INTO numbers VALUES (?, ?)")};
    insert.SetPrepared(true);
    OdbcColumnInfo number;
    number.sqlType = kSqlInteger;
    number.DeriveCType();
    OdbcColumnInfo text;
    text.sqlType = kSqlVarchar;
    text.precision = 10;
    text.DeriveCType();
    // The references point at the command's own parameters, numbered from 1 like the question
    // marks, so the loop changes values in place and adds no parameter again.
    OdbcColumnValue& n = *insert.AddParameter(1, number);
    OdbcColumnValue& t = *insert.AddParameter(2, text);
    OdbcStatement inserter;
    for (int32_t value : {1, 2}) {
        n.SetLong(value);
        t.SetText(value == 1 ? "one" : "two");
        ASSERT_TRUE(connection.Execute(insert, inserter)) << OdbcEnvironment::GetLastError();
        EXPECT_TRUE(insert.IsPreparedDone());
    }
    // Counts the rows of the last execution alone: two inserts ran, yet the result is 1.
    EXPECT_EQ(inserter.RowCount(), 1);

    ASSERT_TRUE(Run("SELECT t FROM numbers ORDER BY n"));
    // One binding serves every row: each Fetch refills the same column value.
    OdbcColumnValue* column = statement.Bind(1, nullptr);
    ASSERT_NE(column, nullptr);
    TextString error;
    TextString read;
    ASSERT_TRUE(statement.Fetch(&error, nullptr));
    column->GetText(read);
    EXPECT_STREQ(read.GetText(), "one");
    ASSERT_TRUE(statement.Fetch(&error, nullptr));
    column->GetText(read);
    EXPECT_STREQ(read.GetText(), "two");
    // False alone does not tell the end from a failure; the empty error and IsAtEnd do.
    EXPECT_FALSE(statement.Fetch(&error, nullptr));
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_TRUE(statement.IsAtEnd());
}

TEST_F(OdbcLibrary, CatalogCallsDescribeTablesAndColumns) {
    ASSERT_TRUE(Run("DROP TABLE IF EXISTS described"));
    ASSERT_TRUE(Run("CREATE TABLE described (k INTEGER PRIMARY KEY, v VARCHAR(12))"));
    OdbcColumnInfo info;
    ASSERT_TRUE(connection.DescribeByCatalog(info, TextString(), TextString(),
                                             TextString("described"), TextString("v")))
        << OdbcEnvironment::GetLastError();
    EXPECT_EQ(info.sqlType, kSqlVarchar);
    EXPECT_EQ(info.precision, 12);
    EXPECT_EQ(info.cType, kCChar);
    EXPECT_STREQ(info.name.GetText(), "v");

    OdbcStatement tables;
    ASSERT_TRUE(connection.TablesOfKinds(tables, TextString(), TextString(),
                                         TextString("described"), 1 | 2));
    // ODBC puts the table name third in a table list.
    OdbcColumnValue* name = tables.Bind(3, nullptr);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(tables.Fetch(nullptr, nullptr));
    TextString read;
    name->GetText(read);
    EXPECT_STREQ(read.GetText(), "described");

    OdbcStatement keys;
    ASSERT_TRUE(connection.PrimaryKeys(keys, TextString(), TextString(), TextString("described")));
    // In a primary key list the column name is fourth.
    OdbcColumnValue* key = keys.Bind(4, nullptr);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(keys.Fetch(nullptr, nullptr));
    key->GetText(read);
    EXPECT_STREQ(read.GetText(), "k");
}

TEST_F(OdbcLibrary, FailuresLeaveTheDriversMessage) {
    EXPECT_FALSE(Run("SELEKT 1"));
    // Copied at once, because the next successful call resets the last error to "OK".
    const std::string message = OdbcEnvironment::GetLastError();
    EXPECT_NE(message.find("syntax error"), std::string::npos) << message;
    EXPECT_TRUE(statement.IsAtEnd());
    EXPECT_TRUE(Run("SELECT 1"));
    EXPECT_STREQ(OdbcEnvironment::GetLastError(), "OK");
}

}  // namespace
