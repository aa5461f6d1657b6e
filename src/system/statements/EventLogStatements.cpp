/*
 * Writes, reads and lists event log data through one shared log object, and runs the background
 * wait for log changes. Each statement with a status sets it to OK first and replaces that text if
 * the log throws. Waits collect in a list until StartWaiting hands the watchable ones to a single
 * EventLogWaiter; StopWaiting signals that waiter and blocks until it is done. The lock covers
 * what StopEvents and the waiter's start and stop share, while waiterRunning is used without it.
 */
#include "system/statements/EventLogStatements.h"

#include <cstdio>
#include <string>

#include "foundation/MultiTaskingBase.h"
#include "language/ActionEnvironment.h"
#include "language/ScriptVariable.h"
#include "platform/SystemError.h"
#include "system/statements/EventLogWaiter.h"

namespace {

constexpr const char* kSourceName = "Frelk";
// The host application's name when the host set none.
constexpr const char* kDefaultApplicationName = "Frelk";
constexpr const char* kErrorPrefix = "Event log error: ";

void ReportFailure(ScriptVariable* status, const NtEventLogException& failure) {
    TextString text(kErrorPrefix);
    text.Append(failure.GetMessage());
    SetClauseText(status, text);
}

void SetVariable(ScriptVariable* variable, const TextString& text) {
    if (variable != nullptr) {
        variable->SetText(text);
    }
}

// The top two bits carry the severity in the Windows event id layout, and the low 16 bits the
// code. Read keeps only the low part, so an error written as 0xC0000004 is shown as 4. Any type
// other than error or warning gets the information id.
uint32_t EventIdOfType(uint16_t type) {
    switch (type) {
        case platform::kEventLogError:
            return 0xC0000004;
        case platform::kEventLogWarning:
            return 0x80000003;
        default:
            return 0x40000002;
    }
}

const char* TypeName(uint16_t type) {
    switch (type) {
        case platform::kEventLogError:
            return "ERROR";
        case platform::kEventLogWarning:
            return "WARNING";
        case platform::kEventLogInformation:
            return "INFO";
        case platform::kEventLogAuditSuccess:
            return "AUDITSUCCESS";
        case platform::kEventLogAuditFailure:
            return "AUDITERROR";
        default:
            return "UNKNOWN";
    }
}

TextString TimeText(const EventLogTime& time) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d%02d %02d:%02d:%02d.%03d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second, time.milliseconds);
    return TextString(text);
}

TextString NumberText(int64_t number) {
    return TextString(std::to_string(number).c_str());
}

// Appends without clearing, so callers must empty the list first; no names leave it empty.
void FillList(ScriptVariable* list, const std::vector<TextString>& names) {
    for (const TextString& name : names) {
        list->AppendLine(name);
    }
}

}  // namespace

EventLogStatements::EventLogStatements(ActionEnvironment& environment)
    : events(environment.GetBackgroundEvents()) {
    events.AddEventSource(*this);
}

EventLogStatements::~EventLogStatements() {
    // The waiter holds plain pointers to the change objects in waits and a reference to events, so
    // it must have ended before the members are destroyed.
    StopWaiting();
    events.RemoveEventSource(*this);
}

void EventLogStatements::Write(const TextString& text, uint16_t type, ScriptVariable* status) {
    SetClauseText(status, TextString("OK"));
    EventLogRecord entry;
    entry.sourceName = TextString(kSourceName);
    entry.eventType = type;
    entry.eventId = EventIdOfType(type);
    // The order of the strings matters: the application name is the first and the script's text
    // the second.
    entry.AddString(TextString(kDefaultApplicationName));
    entry.AddString(text);
    try {
        eventLog.Write(entry);
    } catch (const NtEventLogException& failure) {
        ReportFailure(status, failure);
    }
}

// The log name and source must be set before the log is opened. They stay set when opening fails.
void EventLogStatements::Open(const TextString& log, const TextString& source, bool forwards,
                              ScriptVariable* status) {
    SetClauseText(status, TextString("OK"));
    eventLog.SetLogName(log);
    eventLog.SetSource(source);
    try {
        eventLog.Open(forwards);
    } catch (const NtEventLogException& failure) {
        ReportFailure(status, failure);
    }
}

void EventLogStatements::Close() {
    eventLog.Close();
}

void EventLogStatements::Read(ScriptVariable* status, const ReadTargets& targets) {
    SetClauseText(status, TextString("OK"));
    // Clearing happens before the read, so at the end of the log or after a failure the targets
    // are empty instead of still showing the previous record.
    for (ScriptVariable* variable :
         {targets.message, targets.strings, targets.computer, targets.source, targets.id,
          targets.time, targets.type, targets.userId, targets.domain, targets.category}) {
        if (variable != nullptr) {
            variable->Clear();
        }
    }
    try {
        // False means there was no further record. That is reported as EOF, apart from the error
        // texts, so a script can end its loop on it.
        if (!eventLog.Read(record)) {
            SetClauseText(status, TextString("EOF"));
            return;
        }
    } catch (const NtEventLogException& failure) {
        ReportFailure(status, failure);
        return;
    }
    if (targets.message != nullptr) {
        targets.message->SetText(record.GetMessageText());
    }
    if (targets.strings != nullptr) {
        FillList(targets.strings, record.strings);
    }
    SetVariable(targets.computer, record.computerName);
    SetVariable(targets.source, record.sourceName);
    // Drops the severity and other high bits: 0x80000003 becomes 3.
    SetVariable(targets.id, NumberText(record.eventId & 0xFFFF));
    SetVariable(targets.time, TimeText(record.timeGenerated));
    SetVariable(targets.type, TextString(TypeName(record.eventType)));
    SetVariable(targets.userId, record.accountName);
    SetVariable(targets.domain, record.accountDomain);
    // The cast makes the category a signed 16-bit number, so 0xFFFF is shown as -1.
    SetVariable(targets.category, NumberText(static_cast<int16_t>(record.category)));
}

void EventLogStatements::ListLogs(ScriptVariable* list, ScriptVariable* status) {
    SetClauseText(status, TextString("OK"));
    list->Clear();
    try {
        // The names are fetched completely before the first line is appended, so a failure leaves
        // the list empty, not half filled.
        FillList(list, eventLog.ListLogs());
    } catch (const NtEventLogException& failure) {
        ReportFailure(status, failure);
    }
}

void EventLogStatements::ListSources(const TextString& log, ScriptVariable* list,
                                     ScriptVariable* status) {
    SetClauseText(status, TextString("OK"));
    list->Clear();
    // This sets the name on the same log object that OPEN and READ use, replacing the name set
    // there.
    eventLog.SetLogName(log);
    try {
        FillList(list, eventLog.ListSources());
    } catch (const NtEventLogException& failure) {
        ReportFailure(status, failure);
    }
}

// Adds a wait without looking for an equal one, so repeating a log gives two entries. A running
// waiter has its own list; the new wait counts from the next StartWaiting.
void EventLogStatements::AddWait(const TextString& log, const TextString& procedure) {
    Wait wait;
    wait.procedure = procedure;
    try {
        wait.change = std::make_unique<platform::EventLogChange>(log.GetText());
    } catch (const platform::SystemError&) {
        // The wait stays registered and never fires.
    }
    std::lock_guard guard(lock);
    waits.push_back(std::move(wait));
}

// A statement: no waiter runs while the script thread performs one.
void EventLogStatements::RemoveAll() {
    std::lock_guard guard(lock);
    // This destroys the change objects, to which a waiter's entries would still point.
    waits.clear();
}

bool EventLogStatements::IsWaitedFor() {
    std::lock_guard guard(lock);
    // A wait whose log cannot be watched counts here too, although StartWaiting skips it.
    return !stopped && !waits.empty();
}

// A running waiter ends with the script's wait, which the stop wakes (EndWait).
void EventLogStatements::StopEvents() {
    std::lock_guard guard(lock);
    // Nothing sets this back, so from here on StartWaiting starts no waiter.
    stopped = true;
}

// Runs on the script thread, as StopWaiting does: the waits do not change while a waiter runs.
void EventLogStatements::StartWaiting() {
    // Keeps at most one waiter alive. It must come before the lock below, because StopWaiting
    // takes the same non-recursive mutex.
    StopWaiting();
    std::vector<EventLogWaiter::Entry> entries;
    auto stop = std::make_shared<platform::EventObject>(false, false);
    auto done = std::make_shared<platform::EventObject>(false, false);
    {
        std::lock_guard guard(lock);
        if (stopped) {
            return;
        }
        for (const Wait& wait : waits) {
            // Waits without a change object use up no place. Of 70 watchable waits, the first 62
            // added are watched and the other 8 are left out.
            if (wait.change != nullptr && entries.size() < kMaxWaits) {
                entries.push_back({wait.change.get(), wait.procedure});
            }
        }
        if (entries.empty()) {
            return;
        }
        waiterStop = stop;
        waiterDone = done;
    }
    try {
        MultiTaskingBase::StartWorkTask(
            new EventLogWaiter(events, std::move(stop), done, std::move(entries)));
    } catch (const std::system_error&) {
        // No task started, so nothing would ever signal the done event. waiterRunning stays false,
        // which keeps StopWaiting from blocking on it forever.
        std::lock_guard guard(lock);
        waiterStop.reset();
        waiterDone.reset();
        return;
    }
    waiterRunning = true;
}

void EventLogStatements::StopWaiting() {
    if (!waiterRunning) {
        return;
    }
    std::shared_ptr<platform::EventObject> done;
    {
        // The lock is held only to signal and detach the events. Holding it through the wait below
        // would block StopEvents until the waiter ended.
        std::lock_guard guard(lock);
        waiterStop->Set();
        waiterStop.reset();
        done = std::move(waiterDone);
    }
    // After this the waiter no longer uses the change objects, so the waits may be altered. If a
    // log change already ended it, done is already signalled.
    done->Wait(platform::INFINITE);
    waiterRunning = false;
}
