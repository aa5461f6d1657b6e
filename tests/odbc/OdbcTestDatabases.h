#pragma once

#include <string>

// The data sources of the ODBC tests, written into an odbc.ini and odbcinst.ini of the test's
// own (ODBCSYSINI, ODBCINI): "FrelkLite", an SQLite file, always; "FrelkPg", a throw-away
// PostgreSQL cluster on a free loopback port, when one can be started, and "FrelkPgCursor", the
// same database read through a cursor two rows at a time, so that a fetch can fail after rows
// were delivered. The cluster is started once for the test program and stopped at its end.
class OdbcTestDatabases {
public:
    static constexpr const char* kSqlite = "FrelkLite";
    static constexpr const char* kPostgres = "FrelkPg";
    static constexpr const char* kPostgresCursor = "FrelkPgCursor";

    // Empty when PostgreSQL is available, else why not.
    static const std::string& PostgresUnavailable();
};
