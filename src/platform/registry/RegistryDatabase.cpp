/*
 * Keeps one SQLite connection per hive and runs the registry's work on it in transactions. A
 * Transaction takes the mutex, marks its thread as the holder, opens the connection if needed and
 * begins; Statements then borrow prepared statements from the connection's cache. A Statement
 * therefore has to be made while a Transaction is alive and be gone before it ends. Failures leave
 * as SystemError, and the Transaction's destructor rolls back what was not committed.
 */
#include "platform/registry/RegistryDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/SystemError.h"
#include "platform/library/SqliteLibrary.h"

namespace platform {

namespace {

constexpr int kBusyTimeoutMilliseconds = 10000;

// Runs on every new connection, so each statement must do nothing when its work is already there.
// AUTOINCREMENT keeps the id of a deleted key from being given to a new one, on which open keys
// rely. Uniqueness is on the folded name, which makes names case-insensitive while `name` keeps
// the spelling.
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

// mkdir -p, private to the user for the directories it creates.
void MakeDirectories(const std::string& path) {
    // The search starts at 1 to pass over a leading slash: "/a/b" makes "/a", then "/a/b" once no
    // slash is left. Directories already there are accepted.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            throw SystemError(kErrorRegistryIoFailed);
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

}  // namespace

RegistryDatabase::RegistryDatabase(std::string directory, const std::string& fileName,
                                   Contents contents)
    : directory(std::move(directory)),
      file(this->directory + "/" + fileName),
      contents(std::move(contents)),
      ownerPid(getpid()) {
    if (!SqliteLibrary::IsLoaded()) {
        throw SystemError(kErrorRegistryIoFailed);
    }
}

RegistryDatabase::~RegistryDatabase() {
    Disconnect();
}

bool RegistryDatabase::FileExists() const {
    return access(file.c_str(), F_OK) == 0;
}

// A read of a missing file sees the empty store; opening the file without creating it may still
// find it gone, and then the empty store serves too.
void RegistryDatabase::Connect(bool write) {
    if (write) {
        MakeDirectories(directory);
        ConnectTo(file.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    } else {
        try {
            ConnectTo(file.c_str(), SQLITE_OPEN_READWRITE);
        } catch (const SystemError&) {
            if (FileExists()) {
                throw;
            }
            // Set before connecting, because ConnectTo leaves out the journal settings for a
            // memory database.
            inMemory = true;
            ConnectTo(":memory:", SQLITE_OPEN_READWRITE);
        }
    }
    try {
        // One transaction, so that another process never sees the store without its contents.
        Execute("BEGIN IMMEDIATE");
        Execute(kSchema);
        if (contents) {
            // The calling thread is already the holder here, so a Transaction begun by the
            // callback joins this one instead of waiting for a mutex its own thread has locked.
            contents(*this);
        }
        Execute("COMMIT");
    } catch (const SystemError&) {
        Disconnect();
        throw;
    }
}

void RegistryDatabase::ConnectTo(const char* path, int flags) {
    if (Sqlite().sqlite3_open_v2(path, &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed;
        // closing null does nothing.
        Sqlite().sqlite3_close(db);
        db = nullptr;
        throw SystemError(kErrorRegistryIoFailed);
    }
    Sqlite().sqlite3_extended_result_codes(db, 1);
    Sqlite().sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    if (!inMemory) {
        try {
            Execute("PRAGMA journal_mode=WAL");
            Execute("PRAGMA synchronous=NORMAL");
        } catch (const SystemError&) {
            Disconnect();
            throw;
        }
    }
}

void RegistryDatabase::Disconnect() {
    // Statements go before the connection: sqlite3_close refuses to close while prepared ones
    // remain.
    for (auto& [sql, statement] : statements) {
        Sqlite().sqlite3_finalize(statement);
    }
    statements.clear();
    Sqlite().sqlite3_close(db);
    db = nullptr;
    inMemory = false;
}

void RegistryDatabase::CloseIfIdle() {
    // Tries the lock without waiting, so a transaction running on another thread keeps its
    // connection.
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

// Looks the statement up by the pointer, not the text, so `sql` must be a literal or otherwise
// stay at its address unchanged. Statements live until Disconnect.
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

// Two Statements alive at once from the same literal would share one sqlite3_stmt and disturb each
// other's rows and bindings.
RegistryDatabase::Statement::Statement(RegistryDatabase& database, const char* sql)
    : statement(database.Prepared(sql)) {}

RegistryDatabase::Statement::~Statement() {
    // Reset ends a query left half read, which could otherwise hold up the commit; clearing the
    // bindings drops pointers to bytes the caller is about to free.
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
        // An empty view may carry a null pointer, which SQLite would bind as NULL and the NOT NULL
        // columns would reject.
        Check(Sqlite().sqlite3_bind_zeroblob(statement, index, 0));
    } else {
        // SQLITE_STATIC means SQLite does not copy: the bytes must stay unchanged until the last
        // Step.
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
    // The blob is fetched before its length, the order SQLite advises; the bytes are copied
    // because the pointer ends with the next step or reset. An empty blob comes back as null.
    const void* bytes = Sqlite().sqlite3_column_blob(statement, column);
    const int length = Sqlite().sqlite3_column_bytes(statement, column);
    if (bytes == nullptr || length <= 0) {
        return {};
    }
    return std::string(static_cast<const char*>(bytes), static_cast<size_t>(length));
}

RegistryDatabase::Transaction::Transaction(RegistryDatabase& database, bool write)
    : database(database), lock(database.mutex, std::defer_lock) {
    // A thread finds its own id here only if it set it itself, so the test needs no lock. A joined
    // transaction leaves `lock` unowned, which is how the destructor and Commit recognise it.
    if (database.holder.load() == std::this_thread::get_id()) {
        open = false;
        return;
    }
    lock.lock();
    database.holder = std::this_thread::get_id();
    try {
        // The empty store gives way to the file once the file exists or is to be written.
        if (database.inMemory && (write || database.FileExists())) {
            database.Disconnect();
        }
        if (database.db == nullptr) {
            database.Connect(write);
        }
        // Connect has committed its own transaction by now; SQLite does not nest BEGIN.
        database.Execute(write ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (const SystemError&) {
        // No destructor runs after a constructor throws: the lock member frees the mutex itself,
        // but the holder mark has to be cleared here.
        database.holder = std::thread::id();
        throw;
    }
}

RegistryDatabase::Transaction::~Transaction() {
    if (!lock.owns_lock()) {
        return;
    }
    if (open) {
        Sqlite().sqlite3_exec(database.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // Cleared while the mutex is still held; the lock member releases it after this body, so the
    // next holder's mark is not overwritten.
    database.holder = std::thread::id();
}

void RegistryDatabase::Transaction::Commit() {
    // A joined transaction commits nothing: its changes stand or fall with the outer one. If
    // COMMIT throws, `open` stays true and the destructor rolls back.
    if (lock.owns_lock()) {
        database.Execute("COMMIT");
    }
    open = false;
}

}  // namespace platform
