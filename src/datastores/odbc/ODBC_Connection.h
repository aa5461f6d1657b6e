#pragma once

#include <vector>

#include "datastores/odbc/OdbcColumnInfo.h"
#include "foundation/TextString.h"

class OdbcSqlCommand;
class OdbcStatement;

// One connection to a data source. Its statements attach to it; closing it closes them. A
// connection that is open is in the environment's set of open connections.
class ODBC_Connection {
public:
    ODBC_Connection() = default;
    virtual ~ODBC_Connection();
    ODBC_Connection(const ODBC_Connection&) = delete;
    ODBC_Connection& operator=(const ODBC_Connection&) = delete;

    // Empty texts are passed as null. A connection that cannot be opened completely is
    // released again.
    bool Open(const TextString& dataSource, const TextString& user, const TextString& password);
    // Closes without commit or rollback.
    void Close();
    bool IsConnected() const { return handle != nullptr; }
    bool SetAutoCommit(bool on);
    bool Commit() { return Transact(0); }
    bool Rollback() { return Transact(1); }
    bool Transact(int kind);
    bool SetOption(int option, long value);

    bool Execute(OdbcSqlCommand& command, OdbcStatement& statement);
    bool Tables(OdbcStatement& statement, const TextString& qualifier, const TextString& owner,
                const TextString& name, const TextString& types);
    bool TablesOfKinds(OdbcStatement& statement, const TextString& qualifier,
                       const TextString& owner, const TextString& name, int kinds);
    bool Columns(OdbcStatement& statement, const TextString& qualifier, const TextString& owner,
                 const TextString& table, const TextString& column);
    bool PrimaryKeys(OdbcStatement& statement, const TextString& qualifier, const TextString& owner,
                     const TextString& table);
    bool DescribeByCatalog(OdbcColumnInfo& description, const TextString& qualifier,
                           const TextString& owner, const TextString& table,
                           const TextString& column);

    // The password to send for the data source and user; the given one.
    virtual void GetUncodedPassword(const TextString& dataSource, const TextString& user,
                                    const TextString& password, TextString& uncoded);

    // ---- For the statements ----

    void* GetHandle() const { return handle; }
    void AddStatement(OdbcStatement* statement);
    void RemoveStatement(OdbcStatement* statement);

private:
    bool ApplyOpenOptions();
    void Release();

    void* handle = nullptr;
    std::vector<OdbcStatement*> statements;
    bool accessModeSet = false;
    bool loginTimeoutSet = false;
    bool autoCommitValue = false;
    bool autoCommitSet = false;
    long loginTimeout = 60;
};
