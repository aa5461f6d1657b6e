/*
 * Owns the ODBC environment handle, the message of the latest checked call and the list of open
 * connections. Connections add and remove themselves, and Close disconnects those still listed
 * before it frees the handle. Both connections and statements pass their return codes to Check, so
 * the message is shared and the next check replaces it. Listing data sources opens the environment
 * when needed and keeps its place between calls in a flag.
 */
#include "programs/mornik/DbEnvironment.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

#include "programs/mornik/DbConnection.h"

namespace mornik {

namespace {

constexpr SQLSMALLINT kMessageBufferSize = 513;
// An SQLSTATE has five characters; the sixth byte is for the NUL.
constexpr SQLSMALLINT kSqlStateSize = 6;
// The driver manager keeps a data source's name within its longest line of odbc.ini, 1000
// bytes: the list of option o names each source whole.
constexpr SQLSMALLINT kDataSourceNameSize = 1001;
constexpr SQLSMALLINT kDescriptionSize = 256;

}  // namespace

DbEnvironment& DbEnvironment::Instance() {
    static DbEnvironment environment;
    return environment;
}

DbEnvironment::~DbEnvironment() {
    Close();
}

bool DbEnvironment::Open() {
    Close();
    const SQLRETURN returnCode = SQLAllocEnv(&handle);
    if (returnCode != SQL_SUCCESS && returnCode != SQL_SUCCESS_WITH_INFO) {
        // Cleared before Check so that IsOpen stays false after a failure.
        handle = SQL_NULL_HENV;
    }
    return Check(returnCode, SQL_NULL_HDBC, SQL_NULL_HSTMT);
}

void DbEnvironment::Close() {
    if (!IsOpen()) {
        return;
    }
    // Disconnect unregisters the connection, which shortens the list until the loop ends. ODBC
    // does not free an environment that still has connections.
    while (!connections.empty()) {
        connections.front()->Disconnect();
    }
    SQLFreeEnv(handle);
    handle = SQL_NULL_HENV;
    dataSourcesEnded = true;
}

bool DbEnvironment::Check(SQLRETURN returnCode, SQLHDBC connection, SQLHSTMT statement) {
    if (returnCode == SQL_SUCCESS) {
        message = "OK";
        return true;
    }
    SQLCHAR state[kSqlStateSize] = {};
    SQLINTEGER nativeError = 0;
    SQLCHAR text[kMessageBufferSize] = {};
    SQLSMALLINT length = 0;
    // SQLError reads from the statement if one is given, else from the connection, else from the
    // environment, so callers pass the most specific handle they have.
    const SQLRETURN read = SQLError(handle, connection, statement, state, &nativeError, text,
                                    kMessageBufferSize, &length);
    if (read != SQL_SUCCESS && read != SQL_SUCCESS_WITH_INFO) {
        message = "Undefined error";
    } else {
        // The returned length can exceed the buffer when the text was cut, so the text is measured
        // in the buffer instead.
        message.assign(reinterpret_cast<const char*>(text),
                       strnlen(reinterpret_cast<const char*>(text), sizeof text));
        if (message.size() <= 1) {
            message = "Undefined access error (probably illegal userid/password)";
        }
    }
    // Any code other than the two successes is a failure here, SQL_NO_DATA included; callers that
    // accept it must handle it before this call.
    return returnCode == SQL_SUCCESS_WITH_INFO;
}

std::optional<std::string> DbEnvironment::NextDataSource() {
    if (!IsOpen() && !Open()) {
        return std::nullopt;
    }
    SQLCHAR name[kDataSourceNameSize] = {};
    SQLCHAR description[kDescriptionSize] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    const SQLUSMALLINT direction = dataSourcesEnded ? SQL_FETCH_FIRST : SQL_FETCH_NEXT;
    const SQLRETURN returnCode =
        SQLDataSources(handle, direction, name, kDataSourceNameSize, &nameLength, description,
                       kDescriptionSize, &descriptionLength);
    if (returnCode == SQL_ERROR) {
        Check(returnCode, SQL_NULL_HDBC, SQL_NULL_HSTMT);
        // After an error, too, the next call starts again from the first source.
        dataSourcesEnded = true;
        return std::nullopt;
    }
    dataSourceName.assign(reinterpret_cast<const char*>(name),
                          strnlen(reinterpret_cast<const char*>(name), sizeof name));
    // With two sources the third call meets SQL_NO_DATA and returns none, and the fourth fetches
    // the first again.
    dataSourcesEnded = returnCode == SQL_NO_DATA;
    if (dataSourcesEnded) {
        return std::nullopt;
    }
    return dataSourceName;
}

void DbEnvironment::Register(DbConnection& connection) {
    if (std::find(connections.begin(), connections.end(), &connection) == connections.end()) {
        // Newest in front, so that Close disconnects in the reverse order of connecting.
        connections.insert(connections.begin(), &connection);
    }
}

void DbEnvironment::Unregister(DbConnection& connection) {
    std::erase(connections, &connection);
}

}  // namespace mornik
