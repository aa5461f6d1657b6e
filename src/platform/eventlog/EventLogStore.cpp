/*
 * Stores event records in one SQLite database per log and finds logs and their sources through the
 * registry. A report is checked for size, routed to the log its source is registered under,
 * inserted on a connection of its own, and only then announced through the log's stamp file. A
 * reader keeps one connection open for its lifetime and remembers the last record number it handed
 * out, so successive blocks continue where the previous one stopped. Opening a database first
 * ensures that the standard logs and the directory exist. SQLite failures surface as a SystemError
 * with kErrorIoDevice.
 */
#include "platform/eventlog/EventLogStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/SystemError.h"
#include "platform/files/FileSystem.h"
#include "platform/library/SqliteLibrary.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryStore.h"
#include "platform/sockets/LocalHost.h"

namespace platform {

namespace {

constexpr RegistryHive kMachine = RegistryHive::kLocalMachine;
constexpr int kBusyTimeoutMilliseconds = 10000;
constexpr const char* kStandardLogs[] = {"Application", "Security", "System"};
constexpr const char* kDefaultLog = "Application";

// AUTOINCREMENT keeps numbers rising and never reuses one, which the reader's position relies on.
// Text is kept as blobs, so its bytes come back unchanged whatever their encoding.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS records("
    " number INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time INTEGER NOT NULL,"
    " event_id INTEGER NOT NULL,"
    " type INTEGER NOT NULL,"
    " category INTEGER NOT NULL,"
    " source BLOB NOT NULL,"
    " computer BLOB NOT NULL,"
    " user BLOB NOT NULL,"
    " domain BLOB NOT NULL,"
    " strings BLOB NOT NULL,"
    " data BLOB NOT NULL);";

// EntryOfRow reads these columns by index, so the order here and there must change together. The
// trailing space lets ReadBlock append its WHERE clause directly.
constexpr const char* kColumns =
    "SELECT number, time, event_id, type, category, source, computer, user, domain, strings,"
    " data FROM records ";

// Folds ASCII letters only, independent of the locale; other bytes, UTF-8 sequences included, stay
// as they are.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return Lower(a) == Lower(b);
}

// The log's name as its files are named: a log whose name would lead out of the directory
// (a sub key may be named so) has no files.
std::string LogFileName(std::string_view logName) {
    if (!IsPlainFileName(logName)) {
        throw SystemError(kErrorInvalidName);
    }
    // Lower case makes every spelling of a log's name lead to the same files: a watcher made for
    // "SYSTEM" and a report to "System" both use "system.changed".
    return Lower(logName);
}

std::string LogKeyPath(std::string_view logName) {
    return std::string(EventLogStore::kEventLogKey) + "\\" + std::string(logName);
}

// Writes to the registry only when a standard log is missing.
void CreateStandardLogs() {
    for (const char* log : kStandardLogs) {
        try {
            RegistryKey::Open(kMachine, LogKeyPath(log), true);
        } catch (const SystemError& error) {
            // Only a missing key is created; any other failure to open it goes on to the caller.
            if (error.Code() != kErrorFileNotFound) {
                throw;
            }
            bool created = false;
            RegistryKey::Create(kMachine, LogKeyPath(log), {}, created);
        }
    }
}

// Each string as four length bytes (little-endian) and its bytes.
std::string PackStrings(const std::vector<std::string>& strings) {
    std::string packed;
    for (const std::string& text : strings) {
        const auto length = static_cast<uint32_t>(text.size());
        for (int shift = 0; shift < 32; shift += 8) {
            packed.push_back(static_cast<char>(length >> shift & 0xFF));
        }
        packed += text;
    }
    return packed;
}

// The strings of a packed blob; a blob that does not add up is cut at its last whole string.
std::vector<std::string> UnpackStrings(std::string_view packed) {
    std::vector<std::string> strings;
    while (packed.size() >= 4 && strings.size() < EventLogStore::kMaxStrings) {
        uint32_t length = 0;
        for (int i = 3; i >= 0; --i) {
            // Starts at the highest byte, undoing the order of PackStrings. Without the unsigned
            // cast a byte from 0x80 up could be sign-extended and spoil the length.
            length = length << 8 | static_cast<unsigned char>(packed[static_cast<size_t>(i)]);
        }
        packed.remove_prefix(4);
        // Compared with what is left after the prefix: a length of 10 with 6 bytes remaining ends
        // the loop, and the strings read before it are kept.
        if (length > packed.size()) {
            break;
        }
        strings.emplace_back(packed.substr(0, length));
        packed.remove_prefix(length);
    }
    return strings;
}

[[noreturn]] void Fail() {
    throw SystemError(kErrorIoDevice);
}

// The database of a registered log, created when it is new.
sqlite3* OpenLogDatabase(std::string_view registeredName) {
    const std::string file =
        EventLogStore::MakeDirectory() + "/" + LogFileName(registeredName) + ".sqlite";
    if (!SqliteLibrary::IsLoaded()) {
        Fail();
    }
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (Sqlite().sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open can still hand out a handle that has to be closed; closing a null one does
        // nothing.
        Sqlite().sqlite3_close(db);
        Fail();
    }
    // Set before the schema runs, so that even this first statement waits for another connection's
    // lock instead of failing at once.
    Sqlite().sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    if (Sqlite().sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Sqlite().sqlite3_close(db);
        Fail();
    }
    return db;
}

// Owns one prepared statement. It must be destroyed before its connection is closed, because
// sqlite3_close refuses a connection that still has unfinalized statements. Parameters count from
// 1, result columns from 0.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
        if (Sqlite().sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            // The destructor does not run when the constructor throws; finalizing a null statement
            // does nothing.
            Sqlite().sqlite3_finalize(statement);
            Fail();
        }
    }
    ~Statement() { Sqlite().sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int index, int64_t value) { Sqlite().sqlite3_bind_int64(statement, index, value); }
    void Bind(int index, std::string_view bytes) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. Report binds temporaries,
        // such as the result of PackStrings, that are gone before Step runs.
        Sqlite().sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    // True with a row, false when done.
    bool Step() {
        const int result = Sqlite().sqlite3_step(statement);
        if (result != SQLITE_ROW && result != SQLITE_DONE) {
            Fail();
        }
        return result == SQLITE_ROW;
    }
    int64_t Integer(int column) { return Sqlite().sqlite3_column_int64(statement, column); }
    std::string Bytes(int column) {
        const void* bytes = Sqlite().sqlite3_column_blob(statement, column);
        const int size = Sqlite().sqlite3_column_bytes(statement, column);
        // SQLite returns a null pointer for a blob of length zero, so an empty field arrives here
        // as null and becomes an empty string.
        return bytes == nullptr
                   ? std::string()
                   : std::string(static_cast<const char*>(bytes), static_cast<size_t>(size));
    }

private:
    sqlite3_stmt* statement = nullptr;
};

EventLogEntry EntryOfRow(Statement& row) {
    EventLogEntry entry;
    entry.recordNumber = static_cast<uint32_t>(row.Integer(0));
    entry.timeGenerated = row.Integer(1);
    entry.eventId = static_cast<uint32_t>(row.Integer(2));
    entry.eventType = static_cast<uint16_t>(row.Integer(3));
    entry.category = static_cast<uint16_t>(row.Integer(4));
    entry.sourceName = row.Bytes(5);
    entry.computerName = row.Bytes(6);
    entry.userName = row.Bytes(7);
    entry.userDomain = row.Bytes(8);
    entry.strings = UnpackStrings(row.Bytes(9));
    entry.data = row.Bytes(10);
    return entry;
}

// Closing a descriptor that was opened for writing raises the IN_CLOSE_WRITE event EventLogChange
// waits for; the write of no bytes leaves the file empty. A failed open is ignored, as the record
// is already stored by then.
void TouchStamp(std::string_view logName) {
    const int descriptor =
        open(EventLogStore::StampFile(logName).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        static_cast<void>(write(descriptor, "", 0));
        close(descriptor);
    }
}

}  // namespace

std::string EventLogStore::Directory() {
    return RegistryStore::Directory() + "/eventlog";
}

std::string EventLogStore::MakeDirectory() {
    // The registry store makes its own directory, in which this one lies.
    CreateStandardLogs();
    const std::string directory = Directory();
    // A directory that is already there, perhaps just made by another process, counts as success.
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        throw SystemError(SystemErrorFromErrno(errno));
    }
    return directory;
}

std::string EventLogStore::StampFile(std::string_view logName) {
    return Directory() + "/" + LogFileName(logName) + ".changed";
}

std::vector<std::string> EventLogStore::ListLogs() {
    CreateStandardLogs();
    return RegistryKey::Open(kMachine, kEventLogKey, true).SubKeyNames();
}

std::vector<std::string> EventLogStore::ListSources(std::string_view logName) {
    CreateStandardLogs();
    return RegistryKey::Open(kMachine, LogKeyPath(logName), true).SubKeyNames();
}

std::string EventLogStore::FindLog(std::string_view logName) {
    for (std::string& log : ListLogs()) {
        if (EqualIgnoringCase(log, logName)) {
            return std::move(log);
        }
    }
    return {};
}

// Compares names without regard to ASCII case and takes the first match in registry order, so a
// source registered under two logs reports to the one listed first.
std::string EventLogStore::LogOfSource(std::string_view sourceName) {
    for (const std::string& log : ListLogs()) {
        for (const std::string& source : ListSources(log)) {
            if (EqualIgnoringCase(source, sourceName)) {
                return log;
            }
        }
    }
    return kDefaultLog;
}

std::string EventLogStore::MessageFile(std::string_view logName, std::string_view sourceName) {
    try {
        const RegistryKey key =
            RegistryKey::Open(kMachine, LogKeyPath(logName) + "\\" + std::string(sourceName), true);
        const std::string data = key.QueryValue("EventMessageFile").data;
        // RegisterSource stores the name with a closing NUL, which is cut off here; a value
        // without one is returned whole, since find then gives npos.
        return data.substr(0, data.find('\0'));
    } catch (const SystemError&) {
        return {};
    }
}

void EventLogStore::RegisterSource(std::string_view logName, std::string_view sourceName,
                                   std::string_view messageFile) {
    bool created = false;
    RegistryKey key = RegistryKey::Create(
        kMachine, LogKeyPath(logName) + "\\" + std::string(sourceName), {}, created);
    std::string file(messageFile);
    file.push_back('\0');
    key.SetValue("EventMessageFile", kRegistryExpandString, file);
    // The value is 7 as a little-endian number: kEventLogError, kEventLogWarning and
    // kEventLogInformation, 1 + 2 + 4. The explicit length is needed because the literal contains
    // NUL bytes.
    key.SetValue("TypesSupported", kRegistryDword, std::string("\x07\0\0\0", 4));
}

// The entry's own recordNumber, timeGenerated and computerName are not used: the database assigns
// the number, and time and computer are taken at the moment of the call.
void EventLogStore::Report(const EventLogEntry& entry) {
    size_t bytes = entry.sourceName.size() + entry.data.size();
    for (const std::string& text : entry.strings) {
        // Counts the four length bytes PackStrings adds: "ab" and "cde" come to 6 + 7 = 13. A
        // total of exactly kMaxRecordBytes still passes.
        bytes += text.size() + 4;
    }
    if (entry.strings.size() > kMaxStrings || bytes > kMaxRecordBytes) {
        throw SystemError(kErrorInvalidParameter);
    }
    const std::string log = LogOfSource(entry.sourceName);
    sqlite3* db = OpenLogDatabase(log);
    try {
        // Declared inside the try block so that it is finalized before either of the sqlite3_close
        // calls below.
        Statement insert(db,
                         "INSERT INTO records(time, event_id, type, category, source, computer,"
                         " user, domain, strings, data) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.Bind(1, static_cast<int64_t>(time(nullptr)));
        insert.Bind(2, static_cast<int64_t>(entry.eventId));
        insert.Bind(3, static_cast<int64_t>(entry.eventType));
        insert.Bind(4, static_cast<int64_t>(entry.category));
        insert.Bind(5, entry.sourceName);
        insert.Bind(6, LocalHostName());
        insert.Bind(7, entry.userName);
        insert.Bind(8, entry.userDomain);
        insert.Bind(9, PackStrings(entry.strings));
        insert.Bind(10, entry.data);
        insert.Step();
    } catch (const SystemError&) {
        Sqlite().sqlite3_close(db);
        throw;
    }
    Sqlite().sqlite3_close(db);
    // Comes after the insert has finished, so a watcher woken by the stamp finds the new record.
    TouchStamp(log);
}

EventLogReader::EventLogReader(std::string_view logName, bool forwards) : forwards(forwards) {
    // Looking the name up first keeps an unknown log from getting a new, empty database.
    const std::string log = EventLogStore::FindLog(logName);
    if (log.empty()) {
        throw SystemError(kErrorFileNotFound);
    }
    db = OpenLogDatabase(log);
}

EventLogReader::~EventLogReader() {
    Sqlite().sqlite3_close(db);
}

bool EventLogReader::ReadBlock(std::vector<EventLogEntry>& entries, size_t maxRecords) {
    entries.clear();
    std::string sql(kColumns);
    if (forwards) {
        sql += "WHERE number > ? ORDER BY number LIMIT ?";
    } else {
        // Backwards, the first block has no upper bound: position is 0 and "number > 0" takes in
        // all records. With records 1 to 5 and blocks of 2 the calls give 5 4, then 3 2, then 1,
        // then false.
        sql += started ? "WHERE number < ? ORDER BY number DESC LIMIT ?"
                       : "WHERE number > ? ORDER BY number DESC LIMIT ?";
    }
    Statement select(db, sql);
    select.Bind(1, position);
    select.Bind(2, static_cast<int64_t>(maxRecords));
    while (select.Step()) {
        entries.push_back(EntryOfRow(select));
    }
    started = true;
    if (!entries.empty()) {
        // The last entry is the furthest in the reading direction, whichever that is. An empty
        // block leaves the position alone, so a forwards reader can be asked again and picks up
        // records written since.
        position = entries.back().recordNumber;
    }
    return !entries.empty();
}

uint32_t EventLogReader::RecordCount() {
    Statement count(db, "SELECT COUNT(*) FROM records");
    count.Step();
    return static_cast<uint32_t>(count.Integer(0));
}

}  // namespace platform
