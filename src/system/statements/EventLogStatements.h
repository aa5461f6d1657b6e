#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/TextString.h"
#include "language/BackgroundEvents.h"
#include "language/FamilyState.h"
#include "platform/eventlog/EventLogChange.h"
#include "platform/tasking/EventObject.h"
#include "system/NtEventLog.h"

class ActionEnvironment;
class EventLogWaiter;
class ScriptVariable;

// The EVENTLOG statements' state of one run: the log read and written, and the background
// waits of EVENTLOG AT, whose waiter runs while the script waits for background events. No
// statement stops the program: failures reach the STATUS variable when one is given.
class EventLogStatements : public FamilyState, private BackgroundEventSource {
public:
    // What one waiter can wait for besides its two stop events.
    static constexpr size_t kMaxWaits = 62;

    // The variables READ fills; null for those not given.
    struct ReadTargets {
        ScriptVariable* message = nullptr;
        ScriptVariable* strings = nullptr;
        ScriptVariable* computer = nullptr;
        ScriptVariable* source = nullptr;
        ScriptVariable* id = nullptr;
        ScriptVariable* time = nullptr;
        ScriptVariable* type = nullptr;
        ScriptVariable* userId = nullptr;
        ScriptVariable* domain = nullptr;
        ScriptVariable* category = nullptr;
    };

    explicit EventLogStatements(ActionEnvironment& environment);
    ~EventLogStatements() override;

    void Write(const TextString& text, uint16_t type, ScriptVariable* status);
    void Open(const TextString& log, const TextString& source, bool forwards,
              ScriptVariable* status);
    void Close();
    void Read(ScriptVariable* status, const ReadTargets& targets);
    void ListLogs(ScriptVariable* list, ScriptVariable* status);
    void ListSources(const TextString& log, ScriptVariable* list, ScriptVariable* status);
    // A log that cannot be watched gives a wait that never fires.
    void AddWait(const TextString& log, const TextString& procedure);
    void RemoveAll();

    void StopBackgroundWork() override { StopEvents(); }

private:
    struct Wait {
        std::unique_ptr<platform::EventLogChange> change;
        TextString procedure;
    };

    bool IsWaitedFor() override;
    void BeginWait() override { StartWaiting(); }
    void EndWait() override { StopWaiting(); }
    void StopEvents() override;
    void StartWaiting();
    void StopWaiting();

    BackgroundEvents& events;
    NtEventLog eventLog;
    EventLogRecord record;
    // Guards the waits, the stop flag and the running waiter's stop event.
    std::mutex lock;
    std::vector<Wait> waits;
    bool stopped = false;
    bool waiterRunning = false;
    std::shared_ptr<platform::EventObject> waiterStop;
    std::shared_ptr<platform::EventObject> waiterDone;
};
