/*
 * Owns the process's ODBC environment handle and turns driver results into an error text. The
 * handle is allocated on first need and freed when the last user releases it, after the
 * connections still listed as open have been closed. Methods that change the handle, the user
 * count or the open list take one mutex, and those ending in Locked expect it to be held already.
 */
#include "datastores/odbc/OdbcEnvironment.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string>

#include "datastores/odbc/ODBC_Connection.h"
#include "datastores/odbc/OdbcDriverManager.h"

namespace {

// Kept per thread, so a result on one thread does not overwrite the text another is about to read.
thread_local std::string lastError = "OK";

constexpr int kMessageSize = 513;
constexpr int kNameSize = 33;
constexpr int kDescriptionSize = 256;

}  // namespace

OdbcEnvironment& OdbcEnvironment::Instance() {
    static OdbcEnvironment environment;
    return environment;
}

OdbcEnvironment::~OdbcEnvironment() {
    Free();
}

bool OdbcEnvironment::AllocateLocked() {
    if (handle != nullptr) {
        return true;
    }
    // Tested before the allocation: the stub would fail too, but with no handle to ask,
    // CheckResult could only report "Undefined error".
    if (const char* loadError = OdbcDriverManager::LoadError()) {
        lastError = std::string("Cannot load the ODBC driver manager: ") + loadError;
        return false;
    }
    SQLHENV newHandle = SQL_NULL_HENV;
    if (!CheckResult(DriverManager().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &newHandle),
                     nullptr, nullptr)) {
        return false;
    }
    // The 2.x behaviour: the date, time and timestamp codes 9, 10 and 11.
    DriverManager().SQLSetEnvAttr(newHandle, SQL_ATTR_ODBC_VERSION,
                                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
    handle = newHandle;
    return true;
}

void OdbcEnvironment::FreeLocked() {
    if (handle == nullptr) {
        return;
    }
    // Each Close has to take its connection off openConnections, or this loop does not end. The
    // connections go first because ODBC refuses to free an environment that still has connection
    // handles.
    while (!openConnections.empty()) {
        openConnections.back()->Close();
    }
    DriverManager().SQLFreeHandle(SQL_HANDLE_ENV, handle);
    handle = nullptr;
}

bool OdbcEnvironment::Initialize(bool /*quiet*/) {
    std::lock_guard lock(mutex);
    return AllocateLocked();
}

void OdbcEnvironment::Free() {
    std::lock_guard lock(mutex);
    FreeLocked();
}

bool OdbcEnvironment::Acquire() {
    std::lock_guard lock(mutex);
    if (!AllocateLocked()) {
        return false;
    }
    ++users;
    return true;
}

void OdbcEnvironment::Release() {
    std::lock_guard lock(mutex);
    if (users > 0 && --users == 0) {
        FreeLocked();
    }
}

// Allocates the environment if needed but counts no user. The returned text belongs to
// dataSourceName, which the next successful call overwrites, so callers copy it at once.
const char* OdbcEnvironment::NextDataSource() {
    std::lock_guard lock(mutex);
    if (!AllocateLocked()) {
        return nullptr;
    }
    SQLCHAR name[kNameSize] = {};
    SQLCHAR description[kDescriptionSize] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    const SQLRETURN result =
        DriverManager().SQLDataSources(handle, SQL_FETCH_NEXT, name, kNameSize, &nameLength,
                                       description, kDescriptionSize, &descriptionLength);
    // Tested before CheckResult, which would treat the normal end of the list as a failure and
    // replace the error text.
    if (result == SQL_NO_DATA) {
        return nullptr;
    }
    if (!CheckResult(result, nullptr, nullptr)) {
        return nullptr;
    }
    dataSourceName.Assign(reinterpret_cast<const char*>(name));
    dataSourceDescription.Assign(reinterpret_cast<const char*>(description));
    return dataSourceName.GetText();
}

const char* OdbcEnvironment::GetLastError() {
    return lastError.c_str();
}

void OdbcEnvironment::SetLastError(const char* text) {
    lastError = text;
}

// SQL_SUCCESS_WITH_INFO also answers true, but lastError then holds the driver's message instead
// of "OK". The most specific handle given is asked: statement, then connection, then environment.
bool OdbcEnvironment::CheckResult(int result, void* connection, void* statement) {
    if (result == SQL_SUCCESS) {
        lastError = "OK";
        return true;
    }
    SQLSMALLINT handleType = SQL_HANDLE_ENV;
    SQLHANDLE errorHandle = Instance().handle;
    if (statement != nullptr) {
        handleType = SQL_HANDLE_STMT;
        errorHandle = statement;
    } else if (connection != nullptr) {
        handleType = SQL_HANDLE_DBC;
        errorHandle = connection;
    }
    SQLCHAR state[6] = {};
    SQLINTEGER nativeError = 0;
    SQLCHAR message[kMessageSize] = {};
    SQLSMALLINT messageLength = 0;
    const SQLRETURN diagnosis =
        errorHandle == nullptr
            ? SQL_ERROR
            : DriverManager().SQLGetDiagRec(handleType, errorHandle, 1, state, &nativeError,
                                            message, kMessageSize, &messageLength);
    if (diagnosis != SQL_SUCCESS && diagnosis != SQL_SUCCESS_WITH_INFO) {
        lastError = "Undefined error";
    } else {
        // The reported length can exceed the buffer when the message was cut: 700 is clamped to
        // 512, leaving out the terminator. The resize then drops everything from the first zero
        // byte on.
        lastError.assign(reinterpret_cast<const char*>(message),
                         std::clamp<int>(messageLength, 0, kMessageSize - 1));
        lastError.resize(std::char_traits<char>::length(lastError.c_str()));
        if (lastError.size() < 2) {
            lastError = "Undefined access error (probably illegal userid/password)";
        }
    }
    return result == SQL_SUCCESS_WITH_INFO;
}

void OdbcEnvironment::AddOpen(ODBC_Connection* connection) {
    std::lock_guard lock(mutex);
    // A connection added twice is listed once, and null is ignored.
    if (connection != nullptr && std::find(openConnections.begin(), openConnections.end(),
                                           connection) == openConnections.end()) {
        openConnections.push_back(connection);
    }
}

void OdbcEnvironment::RemoveOpen(ODBC_Connection* connection) {
    std::lock_guard lock(mutex);
    std::erase(openConnections, connection);
}
