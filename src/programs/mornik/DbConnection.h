#pragma once

#include <sql.h>

#include <string>
#include <vector>

namespace mornik {

class DbCommand;
class DbStatement;

// A connection to one data source. Destroying it disconnects, which frees its statements.
class DbConnection {
public:
    DbConnection() = default;
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // An empty source, user or password is passed to the driver as an absent argument.
    bool Connect(const std::string& source, const std::string& user, const std::string& password);
    void Disconnect();
    bool IsConnected() const { return handle != SQL_NULL_HDBC; }
    SQLHDBC Handle() const { return handle; }

    // Runs the command's text with its parameters on the statement, which is allocated anew. A
    // time stamp with a fraction of a second goes as the driver describes its parameter of the
    // prepared text (platform::OdbcFractionRoom): as its text where the data source keeps text,
    // as it is where its fraction fits, else it is refused and the text does not run: false,
    // with the message naming the parameter ("Input field 1 does not fit its parameter: the
    // data source keeps 6 decimals of a second").
    bool Execute(DbCommand& command, DbStatement& statement);
    // The catalogue queries; empty masks are absent arguments, % and _ are wildcards.
    bool Tables(DbStatement& statement, const std::string& qualifier, const std::string& owner,
                const std::string& name);
    bool Columns(DbStatement& statement, const std::string& qualifier, const std::string& owner,
                 const std::string& table);

    void Register(DbStatement& statement);
    void Unregister(DbStatement& statement);

private:
    bool BindParameters(DbCommand& command, DbStatement& statement);
    // Refuses, with the reason, a time stamp parameter its described type cannot hold whole.
    bool FitTimestamps(DbCommand& command, DbStatement& statement);
    // The result of a catalogue query on the statement: a result set to fetch when it ran.
    bool CatalogListed(DbStatement& statement, SQLRETURN returnCode);

    SQLHDBC handle = SQL_NULL_HDBC;
    std::vector<DbStatement*> statements;
};

}  // namespace mornik
