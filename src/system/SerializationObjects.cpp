/*
 * Takes and releases system-wide named mutexes for a program, each held through an entry in one
 * list. Use normalises the name, works out the wait limit, appends an entry and then waits on its
 * mutex; the entry stays in the list on success and is removed on any other result. Free and
 * FreeAll release by deleting entries. The list and the stop flag are shared between threads under
 * the lock, which is not held during the wait.
 */
#include "system/SerializationObjects.h"

#include <algorithm>
#include <limits>

#include "foundation/DebugTracer.h"
#include "foundation/OptionNumbers.h"
#include "language/ScriptVariable.h"
#include "platform/SystemError.h"

namespace {

constexpr int kMaxNameLength = 260;
constexpr int kCutNameLength = 259;
// WAIT seconds from this value on mean no limit, as their milliseconds would not fit.
constexpr long kUnlimitedWaitSeconds = 2147483;

// The milliseconds to wait: none with NOWAIT; the WAIT seconds, as atol reads them, when they
// lie between 0 and kUnlimitedWaitSeconds; no limit otherwise (no WAIT, 0, a negative number or a
// larger one). False, with the refusal, for a WAIT that is not one integer ("2E3", which atol
// reads as 2, "12abc", "1.5").
bool TimeLimit(const TextString& waitSeconds, bool noWait, uint32_t& limit, TextString& refusal) {
    limit = platform::INFINITE;
    // NOWAIT wins over WAIT, whose text is then not even checked.
    if (noWait) {
        limit = 0;
        return true;
    }
    OptionNumbers numbers;
    // The full 64-bit range is accepted so that a negative or very large number reaches the
    // comparison below and means no limit, rather than being refused as out of range.
    const int64_t seconds =
        numbers.Integer(waitSeconds, "WAIT", std::numeric_limits<int64_t>::min(),
                        std::numeric_limits<int64_t>::max());
    if (numbers.IsRefused()) {
        refusal = numbers.Refusal();
        return false;
    }
    if (seconds > 0 && seconds < kUnlimitedWaitSeconds) {
        // WAIT 5 gives 5000; the largest limited value, 2147482, gives 2147482000, which fits 32
        // bits. Other values keep the unlimited setting from the top.
        limit = static_cast<uint32_t>(seconds) * 1000;
    }
    return true;
}

}  // namespace

void SerializationObjects::NormaliseName(const TextString& givenName, TextString& name) {
    name = givenName;
    name.Trim();
    name.MakeUpper();
    if (name.GetLength() > kMaxNameLength) {
        name.SetLength(kCutNameLength, true);
    }
    // Spellings that differ in case, outer blanks or slash direction now meet on one mutex: " a\b"
    // and "A/B" both give "A/B".
    name.Replace("\\", "/", true);
}

bool SerializationObjects::StartStatement(const TextString& givenName, TextString& name,
                                          ScriptVariable* status) {
    // Set first, so that a caller that succeeds need not touch the status again.
    SetClauseText(status, "OK");
    NormaliseName(givenName, name);
    if (name.IsEmpty()) {
        SetClauseText(status, "Name of serialization object is empty string");
        return false;
    }
    return true;
}

// The WAIT text is checked before ownership, so a malformed one is refused even for a name already
// held. On a successful acquire the status is still the "OK" that StartStatement set.
bool SerializationObjects::Use(const TextString& givenName, const TextString& waitSeconds,
                               bool noWait, ScriptVariable* status) {
    TextString name;
    if (!StartStatement(givenName, name, status)) {
        return false;
    }
    uint32_t limit = 0;
    TextString refusal;
    if (!TimeLimit(waitSeconds, noWait, limit, refusal)) {
        SetClauseText(status, refusal);
        return false;
    }
    FRELK_TRACE(DebugTracer::kEngineRun, "SerializationObjects", "Use(%s,%lu) - start",
                name.GetText(), static_cast<unsigned long>(limit));
    {
        // The guard ends with this block because Append takes the same non-recursive mutex;
        // holding it on would deadlock.
        std::lock_guard guard(lock);
        if (Find(name) != nullptr) {
            SetClauseText(status, "OWNED");
            return true;
        }
    }
    SerializationObject* entry = nullptr;
    try {
        // The entry joins the list before the wait starts, since SignalAllWaiters can wake only
        // entries it finds there. If the mutex cannot be opened, nothing has been appended and
        // there is nothing to undo.
        entry = Append(std::make_unique<SerializationObject>(name, givenName));
    } catch (const platform::SystemError& error) {
        SetClauseText(status, error.what());
        return false;
    }
    // The wait runs without the lock, so that a stop can reach the entry's wake event.
    const char* failure = "SER command failed";
    try {
        switch (entry->GetMutex().Acquire(limit, entry->GetWakeEvent())) {
            case platform::NamedMutex::WaitResult::kAcquired:
                return true;
            case platform::NamedMutex::WaitResult::kTimeout:
                failure = "TIMEOUT";
                break;
            // A wait ended by the wake event reports the general failure text.
            case platform::NamedMutex::WaitResult::kWoken:
                break;
        }
        SetClauseText(status, failure);
    } catch (const platform::SystemError& error) {
        SetClauseText(status, error.what());
    }
    // Reached after a timeout, a wake-up or an exception alike. An entry left behind would make
    // ListOwned report a name that is not held and the next Use answer "OWNED".
    std::lock_guard guard(lock);
    Remove(entry);
    return false;
}

void SerializationObjects::Free(const TextString& givenName, ScriptVariable* status) {
    TextString name;
    if (!StartStatement(givenName, name, status)) {
        return;
    }
    std::lock_guard guard(lock);
    if (SerializationObject* entry = Find(name)) {
        Remove(entry);
        return;
    }
    TextString message("SER name '");
    message.Append(name);
    message.Append("' not in use by program");
    SetClauseText(status, message.GetText());
}

void SerializationObjects::FreeAll() {
    std::lock_guard guard(lock);
    entries.clear();
}

void SerializationObjects::ListOwned(ScriptVariable& variable) {
    std::lock_guard guard(lock);
    for (const std::unique_ptr<SerializationObject>& entry : entries) {
        variable.AppendLine(entry->GetGivenName());
    }
}

void SerializationObjects::SignalAllWaiters() {
    std::lock_guard guard(lock);
    // Flag and events are set under one lock, so an entry is either already in the list and woken
    // here, or appended later and woken by Append.
    stopped = true;
    for (const std::unique_ptr<SerializationObject>& entry : entries) {
        entry->GetWakeEvent().Set();
    }
}

SerializationObject* SerializationObjects::Find(const TextString& name) {
    for (const std::unique_ptr<SerializationObject>& entry : entries) {
        if (entry->GetName().IsEqual(name.GetText(), true)) {
            return entry.get();
        }
    }
    return nullptr;
}

void SerializationObjects::Remove(SerializationObject* entry) {
    // Matches by address; the caller must hold the lock.
    std::erase_if(entries, [entry](const auto& held) { return held.get() == entry; });
}

SerializationObject* SerializationObjects::Append(std::unique_ptr<SerializationObject> entry) {
    std::lock_guard guard(lock);
    // A stop that came before the entry existed must still end its wait.
    if (stopped) {
        entry->GetWakeEvent().Set();
    }
    entries.push_back(std::move(entry));
    return entries.back().get();
}
