#pragma once

#include <sqlite3.h>

#include "platform/library/SystemLibrary.h"

namespace platform {

// The entry points of SQLite that the registry store and the event log call. The library is
// loaded when the process first opens one of their databases, not with the program, so that a
// run that touches neither never loads it. A database is opened only once IsLoaded is true:
// the entry points of a library that could not be loaded are null.
#define FRELK_SQLITE_ENTRY_POINTS(X) \
    X(sqlite3_bind_blob)             \
    X(sqlite3_bind_blob64)           \
    X(sqlite3_bind_int64)            \
    X(sqlite3_bind_zeroblob)         \
    X(sqlite3_busy_timeout)          \
    X(sqlite3_clear_bindings)        \
    X(sqlite3_close)                 \
    X(sqlite3_column_blob)           \
    X(sqlite3_column_bytes)          \
    X(sqlite3_column_int64)          \
    X(sqlite3_exec)                  \
    X(sqlite3_extended_result_codes) \
    X(sqlite3_finalize)              \
    X(sqlite3_open_v2)               \
    X(sqlite3_prepare_v2)            \
    X(sqlite3_prepare_v3)            \
    X(sqlite3_reset)                 \
    X(sqlite3_step)

struct SqliteLibrary {
    static constexpr const char* kLibraryName = "libsqlite3.so.0";

#define FRELK_SQLITE_ENTRY_POINT(name) decltype(&::name) name;
    FRELK_SQLITE_ENTRY_POINTS(FRELK_SQLITE_ENTRY_POINT)
#undef FRELK_SQLITE_ENTRY_POINT

    // Loads the library unless it is loaded; false when it cannot be loaded.
    static bool IsLoaded();

    void ResolveIn(SystemLibrary& library);
};

// SQLite's entry points; the first call loads the library.
const SqliteLibrary& Sqlite();

}  // namespace platform
