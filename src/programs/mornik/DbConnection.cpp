/*
 * Opens and closes one data source and runs commands and catalogue queries on statements it tracks
 * but does not own. Connections are listed in the shared environment and statements in their
 * connection, so closing from the top releases the dependents first. Execute allocates the
 * statement, prepares the text and fits the time stamps if there are any, binds the parameters and
 * then runs. Fitting has to come before binding, since it can rewrite a parameter as text. Driver
 * return codes go to the environment's Check, which also leaves the message for the caller.
 */
#include "programs/mornik/DbConnection.h"

#include <sqlext.h>

#include <algorithm>

#include "platform/odbc/OdbcTimestampFraction.h"
#include "programs/mornik/DbCommand.h"
#include "programs/mornik/DbEnvironment.h"
#include "programs/mornik/DbStatement.h"

namespace mornik {

namespace {

// NUMERIC and DECIMAL parameters are announced with at most this many digits.
constexpr SQLULEN kLargestDecimalColumnSize = 15;

// The text for the driver: absent when empty.
SQLCHAR* Argument(const std::string& text) {
    // The pointer leads into the caller's string, which must outlive the driver call. The cast
    // only meets ODBC's non-const signature for input text.
    return text.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// A time stamp parameter with its value, which goes as the driver describes it.
bool HasTimestamp(const DbColumn& parameter, DbTimestamp& stamp) {
    // ToTimestamp gives false for NULL, so a NULL time stamp does not cause a prepare.
    return parameter.Info().cType == SQL_C_TIMESTAMP && parameter.ToTimestamp(stamp);
}

// Whether a parameter holds a time stamp (withFraction: one with a fraction of a second).
bool HasTimestampParameter(const DbCommand& command, bool withFraction) {
    DbTimestamp stamp;
    return std::any_of(
        command.Parameters().begin(), command.Parameters().end(), [&](const auto& parameter) {
            return HasTimestamp(*parameter, stamp) && (!withFraction || stamp.fraction != 0);
        });
}

// The column size announced to the driver: the precision, or the buffer size where the precision
// is 0, one more for character types, and capped for decimals. A VARCHAR of precision 20 gives 21,
// a DECIMAL of precision 31 gives 15 and one of precision 9 stays 9.
SQLULEN ParameterColumnSize(const DbColumnInfo& info) {
    SQLULEN size = info.precision != 0 ? info.precision : static_cast<SQLULEN>(info.bufferSize);
    if (info.sqlType == SQL_CHAR || info.sqlType == SQL_VARCHAR ||
        info.sqlType == SQL_LONGVARCHAR) {
        ++size;
    }
    if (info.sqlType == SQL_NUMERIC || info.sqlType == SQL_DECIMAL) {
        size = std::min(size, kLargestDecimalColumnSize);
    }
    return size;
}

}  // namespace

DbConnection::~DbConnection() {
    Disconnect();
}

bool DbConnection::Connect(const std::string& source, const std::string& user,
                           const std::string& password) {
    Disconnect();
    DbEnvironment& environment = DbEnvironment::Instance();
    // The environment is opened on first need and then shared by later connections.
    if (!environment.IsOpen() && !environment.Open()) {
        return false;
    }
    SQLRETURN returnCode = SQLAllocConnect(environment.Handle(), &handle);
    if (!environment.Check(returnCode, SQL_NULL_HDBC, SQL_NULL_HSTMT)) {
        // Check has failed here, so the code is no success. After SQL_ERROR or SQL_INVALID_HANDLE
        // no handle was allocated; after another code there may be one to free.
        if (returnCode != SQL_ERROR && returnCode != SQL_INVALID_HANDLE) {
            SQLFreeConnect(handle);
        }
        handle = SQL_NULL_HDBC;
        return false;
    }
    returnCode = SQLConnect(handle, Argument(source), SQL_NTS, Argument(user), SQL_NTS,
                            Argument(password), SQL_NTS);
    if (environment.Check(returnCode, handle, SQL_NULL_HSTMT)) {
        // Registered only once connected: a failed attempt releases its handle below and never
        // enters the environment's list.
        environment.Register(*this);
        return true;
    }
    // Released only after Check, because the diagnostic of the failed connect is read through this
    // handle.
    SQLDisconnect(handle);
    SQLFreeConnect(handle);
    handle = SQL_NULL_HDBC;
    return false;
}

void DbConnection::Disconnect() {
    if (!IsConnected()) {
        return;
    }
    DbEnvironment::Instance().Unregister(*this);
    // Free takes the statement out of this list through Unregister, which is what ends the loop.
    // The statements go before SQLDisconnect, while their handles still have a live connection.
    while (!statements.empty()) {
        statements.front()->Free();
    }
    SQLDisconnect(handle);
    SQLFreeConnect(handle);
    handle = SQL_NULL_HDBC;
}

// The driver keeps the addresses of the buffer and the indicator and reads them when the statement
// runs, so the parameters must stay alive and unmoved until then.
bool DbConnection::BindParameters(DbCommand& command, DbStatement& statement) {
    DbEnvironment& environment = DbEnvironment::Instance();
    for (const auto& parameter : command.Parameters()) {
        const DbColumnInfo& info = parameter->Info();
        const SQLRETURN returnCode = SQLBindParameter(
            statement.Handle(), static_cast<SQLUSMALLINT>(parameter->Number()), SQL_PARAM_INPUT,
            static_cast<SQLSMALLINT>(info.cType), info.sqlType, ParameterColumnSize(info),
            info.scale, parameter->Buffer(), info.bufferSize, parameter->IndicatorPointer());
        if (!environment.Check(returnCode, handle, statement.Handle())) {
            return false;
        }
    }
    return true;
}

bool DbConnection::Execute(DbCommand& command, DbStatement& statement) {
    // Allocate drops the former handle with its bound columns and leaves the statement at its end,
    // so each early return below leaves nothing to fetch.
    if (!IsConnected() || !statement.Allocate(*this)) {
        return false;
    }
    const std::string& text = command.Text();
    auto* statementText = reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data()));
    const auto textLength = static_cast<SQLINTEGER>(text.size());
    DbEnvironment& environment = DbEnvironment::Instance();
    // A parameter the driver describes needs the prepared text. A time stamp without a fraction
    // still runs directly, as it always ran.
    const bool prepared = HasTimestampParameter(command, true);
    // A time stamp without a fraction is prepared and checked here too, although SQLExecDirect
    // then runs the text. The flag above is taken first because fitting may turn the time stamp
    // into text, which this test would no longer find.
    if (HasTimestampParameter(command, false) &&
        (!environment.Check(SQLPrepare(statement.Handle(), statementText, textLength), handle,
                            statement.Handle()) ||
         !FitTimestamps(command, statement))) {
        return false;
    }
    if (!BindParameters(command, statement)) {
        return false;
    }
    SQLRETURN returnCode = prepared ? SQLExecute(statement.Handle())
                                    : SQLExecDirect(statement.Handle(), statementText, textLength);
    // A searched UPDATE or DELETE that meets no row has run all the same.
    if (returnCode == SQL_NO_DATA) {
        returnCode = SQL_SUCCESS;
    }
    const bool executed = environment.Check(returnCode, handle, statement.Handle());
    // Set for statements without a result set as well; Fetch finds out by itself that those have
    // no rows.
    statement.SetAtEnd(!executed);
    return executed;
}

bool DbConnection::FitTimestamps(DbCommand& command, DbStatement& statement) {
    DbTimestamp stamp;
    for (const auto& parameter : command.Parameters()) {
        if (!HasTimestamp(*parameter, stamp)) {
            continue;
        }
        SQLSMALLINT sqlType = 0;
        SQLULEN columnSize = 0;
        SQLSMALLINT decimalDigits = 0;
        SQLSMALLINT nullable = 0;
        // A failed describe does not end the run: its outcome is handed to OdbcFractionRoomOf as a
        // flag, and the zeros set above stand for the unknown values.
        const SQLRETURN described =
            SQLDescribeParam(statement.Handle(), static_cast<SQLUSMALLINT>(parameter->Number()),
                             &sqlType, &columnSize, &decimalDigits, &nullable);
        const platform::OdbcFractionRoom room = platform::OdbcFractionRoomOf(
            SQL_SUCCEEDED(described), sqlType, columnSize, decimalDigits);
        const std::string refusal = platform::TimestampRefusal(
            room, stamp.time.hour, stamp.time.minute, stamp.time.second, stamp.fraction);
        if (!refusal.empty()) {
            // Closed, the statement lets go of what the driver learnt describing it: the
            // PostgreSQL driver would keep that past the handle's release.
            SQLFreeStmt(statement.Handle(), SQL_CLOSE);
            DbEnvironment::Instance().SetMessage(parameter->Info().name +
                                                 " does not fit its parameter: " + refusal);
            return false;
        }
        // A time stamp without a fraction goes as the struct, as it always went.
        if (room.asText && stamp.fraction != 0) {
            // The text takes the SQL type the driver described, and BindParameters afterwards
            // announces the parameter in its new form.
            parameter->WriteTimestampAsText(sqlType);
        }
    }
    return true;
}

bool DbConnection::CatalogListed(DbStatement& statement, SQLRETURN returnCode) {
    const bool listed = DbEnvironment::Instance().Check(returnCode, handle, statement.Handle());
    if (listed) {
        statement.SetAtEnd(false);
    }
    return listed;
}

bool DbConnection::Tables(DbStatement& statement, const std::string& qualifier,
                          const std::string& owner, const std::string& name) {
    // Allocate must come first: && makes sure that the handle read for the query is the new one.
    // The null last argument leaves the table type unrestricted.
    return statement.Allocate(*this) &&
           CatalogListed(statement, SQLTables(statement.Handle(), Argument(qualifier), SQL_NTS,
                                              Argument(owner), SQL_NTS, Argument(name), SQL_NTS,
                                              nullptr, SQL_NTS));
}

bool DbConnection::Columns(DbStatement& statement, const std::string& qualifier,
                           const std::string& owner, const std::string& table) {
    // The null last argument leaves the column name unrestricted, so the columns of each matching
    // table are listed.
    return statement.Allocate(*this) &&
           CatalogListed(statement, SQLColumns(statement.Handle(), Argument(qualifier), SQL_NTS,
                                               Argument(owner), SQL_NTS, Argument(table), SQL_NTS,
                                               nullptr, SQL_NTS));
}

void DbConnection::Register(DbStatement& statement) {
    // A statement is listed once at most, so a single Unregister removes it for good.
    if (std::find(statements.begin(), statements.end(), &statement) == statements.end()) {
        statements.push_back(&statement);
    }
}

void DbConnection::Unregister(DbStatement& statement) {
    std::erase(statements, &statement);
}

}  // namespace mornik
