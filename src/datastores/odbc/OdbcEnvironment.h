#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/TextString.h"

class ODBC_Connection;

// The process's one ODBC environment of the driver manager, and the process-wide maximum
// length of bound character and binary values.
//
// Several programs of one process share it: each user acquires it and releases it again, and
// the handle is freed when the last user releases it, so the end of one program never frees it
// under another's connections. The last error text belongs to the calling thread, the script
// thread of the program that made the failing call.
class OdbcEnvironment {
public:
    static constexpr int32_t kDefaultMaximumLength = 32700;

    static OdbcEnvironment& Instance();

    OdbcEnvironment(const OdbcEnvironment&) = delete;
    OdbcEnvironment& operator=(const OdbcEnvironment&) = delete;

    // Allocates the handle unless it is allocated; false with the error text when that fails.
    // Failures are reported only through the error text, never in a window, so the quiet
    // choice changes nothing here.
    bool Initialize(bool quiet);
    // Closes every open connection and releases the handle, whoever uses it.
    void Free();
    // A user that keeps connections: the handle lives until the last user releases it.
    bool Acquire();
    void Release();

    // The next data source name, or null after the last one (the call after that begins again
    // with the first) and when the driver manager fails.
    const char* NextDataSource();
    const TextString& GetDataSourceDescription() const { return dataSourceDescription; }

    static const char* GetLastError();
    static void SetLastError(const char* text);

    int32_t GetMaximumLength() const { return maximumLength.load(); }
    void SetMaximumLength(int32_t length) { maximumLength.store(length); }

    // Records "OK" for result 0; otherwise the driver's message for the handles given (any may
    // be null). Succeeds for 0 and 1 (success with information).
    static bool CheckResult(int result, void* connection, void* statement);

    // ---- For the library's connections ----

    void* GetHandle() const { return handle; }
    void AddOpen(ODBC_Connection* connection);
    void RemoveOpen(ODBC_Connection* connection);

private:
    OdbcEnvironment() = default;
    ~OdbcEnvironment();

    bool AllocateLocked();
    void FreeLocked();

    mutable std::recursive_mutex mutex;
    void* handle = nullptr;
    int users = 0;
    TextString dataSourceName;
    TextString dataSourceDescription;
    std::vector<ODBC_Connection*> openConnections;
    std::atomic<int32_t> maximumLength{kDefaultMaximumLength};
};
