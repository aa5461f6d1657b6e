#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TextString.h"
#include "platform/eventlog/EventLogEntry.h"
#include "platform/tasking/EventObject.h"
#include "system/EventLogRecord.h"
#include "system/NtEventLogException.h"

namespace platform {
class EventLogReader;
}

// Reads a log record by record, writes entries, lists logs and sources and waits for a change
// of a log, on the local computer. Failures throw NtEventLogException.
class NtEventLog {
public:
    // How many records one read of the log fetches.
    static constexpr size_t kBlockRecords = 64;

    NtEventLog();
    ~NtEventLog();
    NtEventLog(const NtEventLog&) = delete;
    NtEventLog& operator=(const NtEventLog&) = delete;

    // A new log name closes the log. Read returns only the records of the filter's source (all
    // with an empty filter).
    void SetLogName(const TextString& name);
    void SetSource(const TextString& source);
    void Open(bool forwards);
    void Close();
    // The next record; false at the end of the log, and after it until the next Open.
    bool Read(EventLogRecord& record);
    void Write(const EventLogRecord& record);
    std::vector<TextString> ListLogs();
    std::vector<TextString> ListSources();
    uint32_t GetRecordCount();
    static void RegisterApplication(const TextString& sourceName, const TextString& messageFile);
    // True when a record was written to the log, false when stopped.
    bool WaitForChange();
    void StopWaitForChange() { stopEvent.Set(); }

private:
    void FillRecord(const platform::EventLogEntry& entry, EventLogRecord& record) const;

    TextString logName;
    TextString sourceFilter;
    std::unique_ptr<platform::EventLogReader> reader;
    std::vector<platform::EventLogEntry> block;
    size_t position = 0;
    bool endReached = false;
    uint32_t recordsRead = 0;
    platform::EventObject stopEvent{false, false};
};
