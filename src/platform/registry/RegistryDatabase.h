#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace platform {

// One process's connection to the database of one hive. The database holds a tree of keys
// (root key id 1) and the values of each key. Several processes may use the same file: it runs
// in WAL mode and waits for the other writers. Any SQLite failure is thrown as a SystemError
// with the registry's I/O failure code.
//
// The connection may be closed between transactions (the last connection to close removes the
// WAL files beside the database); the next transaction opens it again.
//
// Only a write creates the file (and its directory): while it does not exist, reads see an empty
// store held in memory, which is dropped as soon as the file appears.
class RegistryDatabase {
public:
    // Row id of the hive's top key.
    static constexpr int64_t kRootKey = 1;

    // Fills what a hive always holds; runs on every new connection, the empty store included,
    // the same way each time, so that its keys get the same ids in memory and in the file.
    using Contents = std::function<void(RegistryDatabase&)>;

    RegistryDatabase(std::string directory, const std::string& fileName, Contents contents);
    ~RegistryDatabase();
    RegistryDatabase(const RegistryDatabase&) = delete;
    RegistryDatabase& operator=(const RegistryDatabase&) = delete;

    // The process that opened the connection; a forked child must open its own.
    pid_t OwnerPid() const { return ownerPid; }

    // Closes the connection unless a transaction is using it.
    void CloseIfIdle();

    // One prepared statement, taken from the connection's cache; reset when it goes.
    class Statement {
    public:
        Statement(RegistryDatabase& database, const char* sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        Statement& Bind(int index, int64_t value);
        // Binds the bytes as a blob (never as NULL, also when empty).
        Statement& Bind(int index, std::string_view bytes);
        // Runs to the next row; false when there is none.
        bool Step();
        int64_t Integer(int column) const;
        std::string Bytes(int column) const;

    private:
        void Check(int result) const;

        sqlite3_stmt* statement;
    };

    // Holds the connection for the calling thread and runs one transaction on it. A write
    // transaction takes the database's write lock at once. Rolled back unless committed. A
    // transaction begun while the thread already holds the connection (while it is filled)
    // joins the running work.
    class Transaction {
    public:
        Transaction(RegistryDatabase& database, bool write);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        void Commit();

    private:
        RegistryDatabase& database;
        std::unique_lock<std::mutex> lock;
        bool open = true;
    };

private:
    bool FileExists() const;
    void Connect(bool write);
    void ConnectTo(const char* path, int flags);
    void Disconnect();
    void Execute(const char* sql);
    sqlite3_stmt* Prepared(const char* sql);
    [[noreturn]] void Fail() const;

    std::string directory;
    std::string file;
    Contents contents;
    sqlite3* db = nullptr;
    bool inMemory = false;  // the empty store that stands for a missing file
    pid_t ownerPid;
    std::mutex mutex;
    std::atomic<std::thread::id> holder;
    // Keyed by the address of the SQL literal: each call site has its own statement.
    std::unordered_map<const char*, sqlite3_stmt*> statements;
};

}  // namespace platform
