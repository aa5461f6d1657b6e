/*
 * Reads an event log through a reader that delivers blocks of records, and passes writing,
 * listing, registering and waiting on to the platform's event log classes. Open creates the
 * reader; Read then hands out the buffered records one at a time, fetches the next block when they
 * run out and skips those of other sources. Close drops the reader, the block and the counters
 * together, so that they stay in step. Platform errors leave as NtEventLogException with a prefix
 * naming the area that failed.
 */
#include "system/NtEventLog.h"

#include <ctime>
#include <string>

#include "platform/SystemError.h"
#include "platform/eventlog/EventLogChange.h"
#include "platform/eventlog/EventLogStore.h"
#include "platform/tasking/WaitObject.h"

namespace {

constexpr const char* kEventLogError = "Event Log error: ";
constexpr const char* kRegistryError = "Registry error: ";
constexpr const char* kRegisterError = "Cannot register application: ";

NtEventLogException SystemFailure(const char* prefix, const platform::SystemError& error) {
    NtEventLogException exception(prefix);
    exception.Append(error.what());
    return exception;
}

// The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1; the
// weekday stays as delivered, with 0 for Sunday. A time that cannot be converted yields a default
// EventLogTime.
EventLogTime LocalTime(int64_t seconds) {
    const auto time = static_cast<time_t>(seconds);
    tm local{};
    EventLogTime converted;
    if (localtime_r(&time, &local) == nullptr) {
        return converted;
    }
    converted.year = local.tm_year + 1900;
    converted.month = local.tm_mon + 1;
    converted.day = local.tm_mday;
    converted.dayOfWeek = local.tm_wday;
    converted.hour = local.tm_hour;
    converted.minute = local.tm_min;
    converted.second = local.tm_sec;
    return converted;
}

std::vector<TextString> Texts(const std::vector<std::string>& names) {
    std::vector<TextString> texts;
    texts.reserve(names.size());
    for (const std::string& name : names) {
        texts.emplace_back(name.c_str());
    }
    return texts;
}

}  // namespace

NtEventLog::NtEventLog() = default;

NtEventLog::~NtEventLog() = default;

void NtEventLog::SetLogName(const TextString& name) {
    logName = name;
    Close();
}

void NtEventLog::SetSource(const TextString& source) {
    // The filter is applied as records are handed out, so a change also takes effect on those
    // already buffered.
    sourceFilter = source;
}

void NtEventLog::Open(bool forwards) {
    Close();
    try {
        reader = std::make_unique<platform::EventLogReader>(logName.GetText(), forwards);
    } catch (const platform::SystemError& error) {
        throw SystemFailure(kEventLogError, error);
    }
    // Cleared only after the reader exists. Close leaves this flag alone, which Read depends on at
    // the end of the log.
    endReached = false;
}

void NtEventLog::Close() {
    reader.reset();
    block.clear();
    position = 0;
    recordsRead = 0;
}

bool NtEventLog::Read(EventLogRecord& record) {
    for (;;) {
        record.Reset();
        if (endReached) {
            return false;
        }
        if (!reader) {
            throw NtEventLogException("Event Log not opened for reading");
        }
        // Position and block size are both 0 after Open, so the first Read fetches a block as
        // well.
        if (position == block.size()) {
            bool more = false;
            try {
                more = reader->ReadBlock(block, kBlockRecords);
            } catch (const platform::SystemError& error) {
                // A failed read is not the end of the log: the caller learns of it.
                Close();
                throw SystemFailure(kEventLogError, error);
            }
            position = 0;
            if (!more) {
                // Remembering the end separately makes later calls return false; with the reader
                // closed, they would otherwise throw as if the log had never been opened.
                endReached = true;
                Close();
                return false;
            }
        }
        const platform::EventLogEntry& entry = block[position++];
        // Records that the filter skips are counted too: if the first two belong to other sources,
        // the first one returned has number 3. The count starts again with each Open.
        record.sequenceNumber = ++recordsRead;
        if (sourceFilter.IsEmpty() || sourceFilter == entry.sourceName.c_str()) {
            FillRecord(entry, record);
            return true;
        }
    }
}

void NtEventLog::FillRecord(const platform::EventLogEntry& entry, EventLogRecord& record) const {
    record.sourceName = TextString(entry.sourceName.c_str());
    record.logName = logName;
    record.eventId = entry.eventId;
    record.eventType = entry.eventType;
    record.category = entry.category;
    record.computerName = TextString(entry.computerName.c_str());
    record.rawData.AssignBytes(entry.data.data(), static_cast<int>(entry.data.size()));
    record.accountName = TextString(entry.userName.c_str());
    record.accountDomain = TextString(entry.userDomain.c_str());
    record.timeGenerated = LocalTime(entry.timeGenerated);
    for (const std::string& text : entry.strings) {
        record.AddString(TextString(text.c_str()));
    }
}

// Needs no open reader. Only the source, type, category, event ID, strings and data are passed on;
// the record's log name, computer, account and time are not.
void NtEventLog::Write(const EventLogRecord& record) {
    platform::EventLogEntry entry;
    entry.sourceName = record.sourceName.GetText();
    entry.eventType = record.eventType;
    entry.category = record.category;
    entry.eventId = record.eventId;
    for (const TextString& text : record.strings) {
        entry.strings.emplace_back(text.GetText());
    }
    // The explicit length keeps data that contains zero bytes whole.
    entry.data.assign(record.rawData.GetText(), static_cast<size_t>(record.rawData.GetLength()));
    try {
        platform::EventLogStore::Report(entry);
    } catch (const platform::SystemError& error) {
        throw SystemFailure(kEventLogError, error);
    }
}

std::vector<TextString> NtEventLog::ListLogs() {
    try {
        return Texts(platform::EventLogStore::ListLogs());
    } catch (const platform::SystemError& error) {
        throw SystemFailure(kRegistryError, error);
    }
}

std::vector<TextString> NtEventLog::ListSources() {
    try {
        return Texts(platform::EventLogStore::ListSources(logName.GetText()));
    } catch (const platform::SystemError& error) {
        throw SystemFailure(kRegistryError, error);
    }
}

uint32_t NtEventLog::GetRecordCount() {
    try {
        // A temporary reader does the counting, so a read in progress keeps its place.
        return platform::EventLogReader(logName.GetText(), true).RecordCount();
    } catch (const platform::SystemError& error) {
        throw SystemFailure(kEventLogError, error);
    }
}

void NtEventLog::RegisterApplication(const TextString& sourceName, const TextString& messageFile) {
    try {
        platform::EventLogStore::RegisterSource("Application", sourceName.GetText(),
                                                messageFile.GetText());
    } catch (const platform::SystemError& error) {
        throw SystemFailure(kRegisterError, error);
    }
}

bool NtEventLog::WaitForChange() {
    if (stopEvent.Wait(0)) {
        return false;
    }
    std::unique_ptr<platform::EventLogChange> change;
    try {
        change = std::make_unique<platform::EventLogChange>(logName.GetText());
    } catch (const platform::SystemError& error) {
        throw SystemFailure(kEventLogError, error);
    }
    platform::WaitObject* objects[] = {&stopEvent, change.get()};
    // The result is the index of the object that ended the wait: 1 is the change, so the array
    // order must match this comparison. There is no timeout; without a change, only the stop event
    // ends the wait.
    return platform::WaitForMultiple(objects, platform::INFINITE) == 1;
}
