#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/eventlog/EventLogEntry.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The event logs. A log is a sub key of HKEY_LOCAL_MACHINE
// SYSTEM\CurrentControlSet\Services\EventLog (Application, System and Security are always
// there), and a source of a log is a sub key of the log's key whose value "EventMessageFile"
// names the source's message catalog. The records of a log are kept in an SQLite database in
// the directory "eventlog" beside the registry store; every write touches the log's stamp file
// there, which EventLogChange watches. Failures throw SystemError.
class EventLogStore {
public:
    static constexpr const char* kEventLogKey = "SYSTEM\\CurrentControlSet\\Services\\EventLog";
    // Bounds on what one record may carry.
    static constexpr size_t kMaxStrings = 256;
    static constexpr size_t kMaxRecordBytes = 1024 * 1024;

    static std::string Directory();
    // Directory, created when it is missing.
    static std::string MakeDirectory();
    // The stamp file of a log, which each write to it closes after writing.
    static std::string StampFile(std::string_view logName);
    // Log names in registry order; the standard logs are created on first use.
    static std::vector<std::string> ListLogs();
    // 2 when the log does not exist.
    static std::vector<std::string> ListSources(std::string_view logName);
    // The log a source is registered with; "Application" for a source of no log.
    static std::string LogOfSource(std::string_view sourceName);
    // The log's key name as registered, or empty when there is no such log.
    static std::string FindLog(std::string_view logName);
    // The message catalog of a source of a log; empty when there is none.
    static std::string MessageFile(std::string_view logName, std::string_view sourceName);
    static void RegisterSource(std::string_view logName, std::string_view sourceName,
                               std::string_view messageFile);

    // Appends the entry to the log of its source, stamped with the current time and computer.
    static void Report(const EventLogEntry& entry);
};

// Reads one log in blocks of records, forwards (oldest first) or backwards (newest first).
class EventLogReader {
public:
    // 2 when the log does not exist.
    EventLogReader(std::string_view logName, bool forwards);
    ~EventLogReader();
    EventLogReader(const EventLogReader&) = delete;
    EventLogReader& operator=(const EventLogReader&) = delete;

    // The next records, up to maxRecords; false at the end of the log.
    bool ReadBlock(std::vector<EventLogEntry>& entries, size_t maxRecords);
    uint32_t RecordCount();

private:
    sqlite3* db = nullptr;
    bool forwards;
    // The record number of the last record handed out; 0 before the first.
    int64_t position = 0;
    bool started = false;
};

}  // namespace platform
