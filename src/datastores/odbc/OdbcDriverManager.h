#pragma once

#include <sql.h>
#include <sqlext.h>

#include "platform/library/SystemLibrary.h"

// The entry points of the unixODBC driver manager (libodbc) that the access classes call. The
// library is loaded when the process first calls one of them, not with the program, so that a
// run that uses no database never loads it. When it cannot be loaded every entry point fails
// with SQL_ERROR, and the environment's allocation reports the reason (LoadError).
#define FRELK_ODBC_ENTRY_POINTS(X) \
    X(SQLAllocHandle)              \
    X(SQLBindCol)                  \
    X(SQLBindParameter)            \
    X(SQLCancel)                   \
    X(SQLColumns)                  \
    X(SQLConnect)                  \
    X(SQLDataSources)              \
    X(SQLDescribeCol)              \
    X(SQLDescribeParam)            \
    X(SQLDisconnect)               \
    X(SQLEndTran)                  \
    X(SQLExecDirect)               \
    X(SQLExecute)                  \
    X(SQLFetch)                    \
    X(SQLFreeHandle)               \
    X(SQLFreeStmt)                 \
    X(SQLGetDiagRec)               \
    X(SQLNumResultCols)            \
    X(SQLPrepare)                  \
    X(SQLPrimaryKeys)              \
    X(SQLRowCount)                 \
    X(SQLSetConnectAttr)           \
    X(SQLSetEnvAttr)               \
    X(SQLTables)

struct OdbcDriverManager {
    static constexpr const char* kLibraryName = "libodbc.so.2";

#define FRELK_ODBC_ENTRY_POINT(name) decltype(&::name) name;
    FRELK_ODBC_ENTRY_POINTS(FRELK_ODBC_ENTRY_POINT)
#undef FRELK_ODBC_ENTRY_POINT

    // Why the library could not be loaded; null when it is loaded.
    static const char* LoadError();

    void ResolveIn(platform::SystemLibrary& library);
};

// The driver manager's entry points; the first call loads the library.
const OdbcDriverManager& DriverManager();
