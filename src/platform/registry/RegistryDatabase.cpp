#include "platform/registry/RegistryDatabase.h"

#include <unistd.h>

#include "platform/SystemError.h"
#include "platform/library/SqliteLibrary.h"

namespace platform {

namespace {

constexpr int kBusyTimeoutMilliseconds = 10000;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " folded BLOB NOT NULL,"
    " class BLOB NOT NULL,"
    " UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " key INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " folded BLOB NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " UNIQUE(key, folded));"
    "INSERT OR IGNORE INTO reg_keys(id, parent, name, folded, class)"
    " VALUES(1, 0, x'', x'', x'');";

}  // namespace

RegistryDatabase::RegistryDatabase(const std::string& file) : file(file), ownerPid(getpid()) {
    if (!SqliteLibrary::IsLoaded()) {
        throw SystemError(kErrorRegistryIoFailed);
    }
    try {
        Transaction schema(*this, true);
        Execute(kSchema);
        schema.Commit();
    } catch (const SystemError&) {
        Disconnect();
        throw;
    }
}

RegistryDatabase::~RegistryDatabase() {
    Disconnect();
}

void RegistryDatabase::Connect() {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (Sqlite().sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        Sqlite().sqlite3_close(db);
        db = nullptr;
        throw SystemError(kErrorRegistryIoFailed);
    }
    Sqlite().sqlite3_extended_result_codes(db, 1);
    Sqlite().sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    try {
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=NORMAL");
    } catch (const SystemError&) {
        Disconnect();
        throw;
    }
}

void RegistryDatabase::Disconnect() {
    for (auto& [sql, statement] : statements) {
        Sqlite().sqlite3_finalize(statement);
    }
    statements.clear();
    Sqlite().sqlite3_close(db);
    db = nullptr;
}

void RegistryDatabase::CloseIfIdle() {
    const std::unique_lock lock(mutex, std::try_to_lock);
    if (lock.owns_lock() && db != nullptr) {
        Disconnect();
    }
}

void RegistryDatabase::Execute(const char* sql) {
    if (Sqlite().sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail();
    }
}

sqlite3_stmt* RegistryDatabase::Prepared(const char* sql) {
    auto found = statements.find(sql);
    if (found != statements.end()) {
        return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (Sqlite().sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        Fail();
    }
    statements.emplace(sql, statement);
    return statement;
}

void RegistryDatabase::Fail() const {
    throw SystemError(kErrorRegistryIoFailed);
}

RegistryDatabase::Statement::Statement(RegistryDatabase& database, const char* sql)
    : statement(database.Prepared(sql)) {}

RegistryDatabase::Statement::~Statement() {
    Sqlite().sqlite3_reset(statement);
    Sqlite().sqlite3_clear_bindings(statement);
}

void RegistryDatabase::Statement::Check(int result) const {
    if (result != SQLITE_OK) {
        throw SystemError(kErrorRegistryIoFailed);
    }
}

RegistryDatabase::Statement& RegistryDatabase::Statement::Bind(int index, int64_t value) {
    Check(Sqlite().sqlite3_bind_int64(statement, index, value));
    return *this;
}

RegistryDatabase::Statement& RegistryDatabase::Statement::Bind(int index, std::string_view bytes) {
    if (bytes.empty()) {
        Check(Sqlite().sqlite3_bind_zeroblob(statement, index, 0));
    } else {
        Check(Sqlite().sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(),
                                           SQLITE_STATIC));
    }
    return *this;
}

bool RegistryDatabase::Statement::Step() {
    const int result = Sqlite().sqlite3_step(statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    throw SystemError(kErrorRegistryIoFailed);
}

int64_t RegistryDatabase::Statement::Integer(int column) const {
    return Sqlite().sqlite3_column_int64(statement, column);
}

std::string RegistryDatabase::Statement::Bytes(int column) const {
    const void* bytes = Sqlite().sqlite3_column_blob(statement, column);
    const int length = Sqlite().sqlite3_column_bytes(statement, column);
    if (bytes == nullptr || length <= 0) {
        return {};
    }
    return std::string(static_cast<const char*>(bytes), static_cast<size_t>(length));
}

RegistryDatabase::Transaction::Transaction(RegistryDatabase& database, bool write)
    : database(database), lock(database.mutex) {
    if (database.db == nullptr) {
        database.Connect();
    }
    database.Execute(write ? "BEGIN IMMEDIATE" : "BEGIN");
}

RegistryDatabase::Transaction::~Transaction() {
    if (open) {
        Sqlite().sqlite3_exec(database.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void RegistryDatabase::Transaction::Commit() {
    database.Execute("COMMIT");
    open = false;
}

}  // namespace platform
