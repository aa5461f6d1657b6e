// Row buffers keep their rows in hash files; these benchmarks put the hash file's inserts and
// key lookups beside SQLite's on the same rows (a text key and a number, one transaction or
// one flush for the whole load), so that a change to the file's road can be weighed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "datastores/hashfile/HashField.h"
#include "datastores/hashfile/HashFile.h"

namespace {

// A fresh directory for one benchmark's files, removed with them.
class ScratchDirectory {
public:
    ScratchDirectory() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base ? base : "/tmp");
        pattern += "/frelk-bench-XXXXXX";
        // mkdtemp replaces the six X characters in the pattern itself, so the pattern holds the
        // directory's real name afterwards.
        if (::mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~ScratchDirectory() {
        // rmdir removes only an empty directory, so a benchmark that creates a file under another
        // name must add it to this list. Names that don't exist are passed over.
        for (const char* name : {"rows.hsh", "rows.hsh-journal", "rows.db", "rows.db-journal"}) {
            ::unlink(File(name).c_str());
        }
        ::rmdir(path.c_str());
    }
    std::string File(const char* name) const { return path + "/" + name; }

private:
    std::string path;
};

std::vector<std::string> MakeKeys(int64_t count) {
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        // Scatters the numbers without repeating one: 1 gives 7919, and 127 gives 1005713 -
        // 1000003 = 5710. As 1000003 is prime, the keys stay distinct for counts up to 1000003,
        // which the PRIMARY KEY of the SQLite table needs.
        keys.push_back("customer-" + std::to_string(i * 7919 % 1000003));
    }
    return keys;
}

std::unique_ptr<HashFile> CreateHashFile(const std::string& path, int64_t rows) {
    auto file = std::make_unique<HashFile>(4 * 1024 * 1024, path.c_str(), kNewMode,
                                           static_cast<uint32_t>(rows));
    file->AddField("k", kCharField, true, "", "", "", false);
    file->AddField("n", kIntegerField, false, "", "", "", false);
    return file;
}

void LoadHashFile(HashFile& file, const std::vector<std::string>& keys) {
    // Both fields are looked up by name once, so the loop measures setting and inserting only.
    HashField& key = *file.FindField("k");
    HashField& number = *file.FindField("n");
    for (size_t i = 0; i < keys.size(); ++i) {
        key.SetText(keys[i].c_str());
        number.SetInteger(static_cast<int32_t>(i));
        file.SaveInsert(false);
    }
    // One flush after the last row, the counterpart of the single COMMIT in LoadSqlite.
    file.Flush();
}

// Owns the connection for one benchmark. The text PRIMARY KEY makes SQLite keep an index on k,
// which the inserts maintain and the lookups by k can use.
struct SqliteDatabase {
    explicit SqliteDatabase(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE rows (k TEXT PRIMARY KEY, n INTEGER)", nullptr, nullptr,
                     nullptr);
    }
    ~SqliteDatabase() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

void LoadSqlite(sqlite3* db, const std::vector<std::string>& keys) {
    // Without this, SQLite would make each INSERT a transaction of its own, and the load would
    // mostly measure commits.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rows VALUES (?, ?)", -1, &insert, nullptr);
    for (size_t i = 0; i < keys.size(); ++i) {
        // Parameters count from 1. SQLITE_STATIC makes SQLite use the key's bytes in place, so the
        // vector must stay unchanged until the statement has stepped.
        sqlite3_bind_text(insert, 1, keys[i].c_str(), static_cast<int>(keys[i].size()),
                          SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, static_cast<int>(i));
        sqlite3_step(insert);
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// The keys in a shuffled order, so that lookups do not follow the load.
std::vector<std::string> Shuffled(std::vector<std::string> keys) {
    // The fixed seed gives the same order on each run and, for the same keys, to both lookup
    // benchmarks.
    std::mt19937 generator(42);
    std::shuffle(keys.begin(), keys.end(), generator);
    return keys;
}

void HashFileInserts(benchmark::State& state) {
    const std::vector<std::string> keys = MakeKeys(state.range(0));
    for (auto _ : state) {
        // Declared before the file, so it is destroyed after it: the file object is gone before
        // its directory is removed. Creating and removing both falls within the measured time, as
        // in SqliteInserts.
        ScratchDirectory directory;
        auto file = CreateHashFile(directory.File("rows.hsh"), state.range(0));
        LoadHashFile(*file, keys);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HashFileInserts)->Arg(100000)->Unit(benchmark::kMillisecond);

void SqliteInserts(benchmark::State& state) {
    const std::vector<std::string> keys = MakeKeys(state.range(0));
    for (auto _ : state) {
        ScratchDirectory directory;
        SqliteDatabase database(directory.File("rows.db"));
        LoadSqlite(database.db, keys);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SqliteInserts)->Arg(100000)->Unit(benchmark::kMillisecond);

void HashFileLookups(benchmark::State& state) {
    const std::vector<std::string> keys = MakeKeys(state.range(0));
    const std::vector<std::string> order = Shuffled(keys);
    ScratchDirectory directory;
    auto file = CreateHashFile(directory.File("rows.hsh"), state.range(0));
    // The load is done before the measured loop, so only lookups are timed.
    LoadHashFile(*file, keys);
    HashField& key = *file->FindField("k");
    size_t next = 0;
    for (auto _ : state) {
        key.SetText(order[next].c_str());
        // Find searches for the value just set in the key field; DoNotOptimize keeps the otherwise
        // unused result from being optimised away.
        benchmark::DoNotOptimize(file->Find());
        // Starts again at the first key after the last, as the library chooses the number of
        // iterations: with 100000 keys, 99999 is followed by 0.
        next = (next + 1) % order.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HashFileLookups)->Arg(100000);

void SqliteLookups(benchmark::State& state) {
    const std::vector<std::string> keys = MakeKeys(state.range(0));
    const std::vector<std::string> order = Shuffled(keys);
    ScratchDirectory directory;
    SqliteDatabase database(directory.File("rows.db"));
    LoadSqlite(database.db, keys);
    sqlite3_stmt* select = nullptr;
    // Prepared once, so parsing the SQL is not part of a lookup's time.
    sqlite3_prepare_v2(database.db, "SELECT n FROM rows WHERE k = ?", -1, &select, nullptr);
    size_t next = 0;
    for (auto _ : state) {
        sqlite3_bind_text(select, 1, order[next].c_str(), static_cast<int>(order[next].size()),
                          SQLITE_STATIC);
        // Each key sought was loaded above, so a step is expected to return a row, not the end of
        // the result.
        benchmark::DoNotOptimize(sqlite3_step(select) == SQLITE_ROW);
        sqlite3_reset(select);
        next = (next + 1) % order.size();
    }
    // Must come before the database's destructor runs: sqlite3_close refuses to close a connection
    // that still has unfinalized statements.
    sqlite3_finalize(select);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SqliteLookups)->Arg(100000);

}  // namespace
