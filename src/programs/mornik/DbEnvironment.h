#pragma once

#include <sql.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mornik {

class DbConnection;

// The process's one ODBC environment: turns return codes into a success flag and a message
// text, lists the data sources and knows the open connections, which its Close disconnects.
class DbEnvironment {
public:
    static DbEnvironment& Instance();

    ~DbEnvironment();
    DbEnvironment(const DbEnvironment&) = delete;
    DbEnvironment& operator=(const DbEnvironment&) = delete;

    bool Open();
    void Close();
    bool IsOpen() const { return handle != SQL_NULL_HENV; }
    SQLHENV Handle() const { return handle; }

    // True for SQL_SUCCESS (the message becomes "OK") and SQL_SUCCESS_WITH_INFO; every code
    // but SQL_SUCCESS leaves the first diagnostic of the handles as the message.
    bool Check(SQLRETURN returnCode, SQLHDBC connection, SQLHSTMT statement);
    const std::string& Message() const { return message; }
    // A failure the program tells itself, as the message.
    void SetMessage(std::string text) { message = std::move(text); }

    // The next data source name; none after the last one, and the call after that starts
    // again with the first.
    std::optional<std::string> NextDataSource();

    void Register(DbConnection& connection);
    void Unregister(DbConnection& connection);

private:
    DbEnvironment() = default;

    SQLHENV handle = SQL_NULL_HENV;
    std::string message;
    std::string dataSourceName;
    bool dataSourcesEnded = true;
    std::vector<DbConnection*> connections;  // newest first
};

}  // namespace mornik
