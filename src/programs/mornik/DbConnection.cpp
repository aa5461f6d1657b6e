#include "programs/mornik/DbConnection.h"

#include <sqlext.h>

#include <algorithm>

#include "programs/mornik/DbCommand.h"
#include "programs/mornik/DbEnvironment.h"
#include "programs/mornik/DbStatement.h"

namespace mornik {

namespace {

// NUMERIC and DECIMAL parameters are announced with at most this many digits.
constexpr SQLULEN kLargestDecimalColumnSize = 15;

// The text for the driver: absent when empty.
SQLCHAR* Argument(const std::string& text) {
    return text.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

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
    if (!environment.IsOpen() && !environment.Open()) {
        return false;
    }
    SQLRETURN returnCode = SQLAllocConnect(environment.Handle(), &handle);
    if (!environment.Check(returnCode, SQL_NULL_HDBC, SQL_NULL_HSTMT)) {
        if (returnCode != SQL_ERROR && returnCode != SQL_INVALID_HANDLE) {
            SQLFreeConnect(handle);
        }
        handle = SQL_NULL_HDBC;
        return false;
    }
    returnCode = SQLConnect(handle, Argument(source), SQL_NTS, Argument(user), SQL_NTS,
                            Argument(password), SQL_NTS);
    if (environment.Check(returnCode, handle, SQL_NULL_HSTMT)) {
        environment.Register(*this);
        return true;
    }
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
    while (!statements.empty()) {
        statements.front()->Free();
    }
    SQLDisconnect(handle);
    SQLFreeConnect(handle);
    handle = SQL_NULL_HDBC;
}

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
    if (!IsConnected() || !statement.Allocate(*this) || !BindParameters(command, statement)) {
        return false;
    }
    const std::string& text = command.Text();
    SQLRETURN returnCode = SQLExecDirect(statement.Handle(),
                                         reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data())),
                                         static_cast<SQLINTEGER>(text.size()));
    // A searched UPDATE or DELETE that meets no row has run all the same.
    if (returnCode == SQL_NO_DATA) {
        returnCode = SQL_SUCCESS;
    }
    const bool executed = DbEnvironment::Instance().Check(returnCode, handle, statement.Handle());
    statement.SetAtEnd(!executed);
    return executed;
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
    return statement.Allocate(*this) &&
           CatalogListed(statement, SQLTables(statement.Handle(), Argument(qualifier), SQL_NTS,
                                              Argument(owner), SQL_NTS, Argument(name), SQL_NTS,
                                              nullptr, SQL_NTS));
}

bool DbConnection::Columns(DbStatement& statement, const std::string& qualifier,
                           const std::string& owner, const std::string& table) {
    return statement.Allocate(*this) &&
           CatalogListed(statement, SQLColumns(statement.Handle(), Argument(qualifier), SQL_NTS,
                                               Argument(owner), SQL_NTS, Argument(table), SQL_NTS,
                                               nullptr, SQL_NTS));
}

void DbConnection::Register(DbStatement& statement) {
    if (std::find(statements.begin(), statements.end(), &statement) == statements.end()) {
        statements.push_back(&statement);
    }
}

void DbConnection::Unregister(DbStatement& statement) {
    std::erase(statements, &statement);
}

}  // namespace mornik
