/*
 * Gives database tests a live connection and a small table in a known state, and lets one macro
 * run a suite on both data sources. SetUp connects and rebuilds the table before each test, and
 * the helpers then send SQL through that connection.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "odbc/OdbcTestDatabases.h"
#include "programs/mornik/DbCommand.h"
#include "programs/mornik/DbConnection.h"
#include "programs/mornik/DbEnvironment.h"
#include "programs/mornik/DbStatement.h"

// A test run once against each data source of the ODBC tests, connected, with a table staff
// that holds the row 1, 'Smith', NULL.
class MornikDatabaseTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Skipping here, before the connection is tried, also keeps the test body from running, so
        // a machine without the server reports skips and not failures.
        if (std::string(GetParam()).starts_with(OdbcTestDatabases::kPostgres) &&
            !OdbcTestDatabases::PostgresUnavailable().empty()) {
            GTEST_SKIP() << OdbcTestDatabases::PostgresUnavailable();
        }
        ASSERT_TRUE(connection.Connect(GetParam(), "", ""))
            << mornik::DbEnvironment::Instance().Message();
        // The result is not checked. Nothing removes the table after a test, so this clears what
        // the test before left behind.
        Execute("DROP TABLE IF EXISTS staff");
        ASSERT_TRUE(
            Execute("CREATE TABLE staff (id INTEGER NOT NULL, name VARCHAR(40), "
                    "note VARCHAR(100))"))
            << mornik::DbEnvironment::Instance().Message();
        ASSERT_TRUE(Execute("INSERT INTO staff VALUES (1, 'Smith', NULL)"));
    }

    bool IsPostgres() const { return std::string(GetParam()) == OdbcTestDatabases::kPostgres; }

    bool Execute(const std::string& text) {
        mornik::DbCommand command;
        command.SetText(text);
        mornik::DbStatement statement;
        return connection.Execute(command, statement);
    }

    // The first column of the first row of the query, as text.
    std::string Value(const std::string& query) {
        // Bind comes before Fetch, as the column has to be bound when the row arrives. A failed
        // query, a failed bind and a result without rows all give an empty text, so a test can't
        // tell them apart by it.
        mornik::DbCommand command;
        command.SetText(query);
        mornik::DbStatement statement;
        std::string text;
        if (connection.Execute(command, statement)) {
            const mornik::DbColumn* column = statement.Bind(1);
            if (column != nullptr && statement.Fetch()) {
                column->ToText(text);
            }
        }
        return text;
    }

    mornik::DbConnection connection;
};

// The data source name becomes the last part of the test's name, so it may hold only letters,
// digits and underscores and must differ between the sources.
#define MORNIK_ON_EACH_DATABASE(suite)                                               \
    INSTANTIATE_TEST_SUITE_P(                                                        \
        Databases, suite,                                                            \
        ::testing::Values(OdbcTestDatabases::kSqlite, OdbcTestDatabases::kPostgres), \
        [](const ::testing::TestParamInfo<const char*>& parameter) {                 \
            return std::string(parameter.param);                                     \
        })
