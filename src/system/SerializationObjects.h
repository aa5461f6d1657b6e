#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/TextString.h"
#include "language/FamilyState.h"
#include "system/SerializationObject.h"

class ScriptVariable;

// The names a program holds with SER, in the order of their USE. Names are system-wide: two
// programs, in this process or in others, that use the same name serialise on it. Deleting
// the object (at the end of the run) releases every name still held.
class SerializationObjects : public FamilyState {
public:
    // Takes the name, waiting for another holder to release it: no limit without WAIT (or
    // with a WAIT of 0 or below, or of 2147483 seconds or more), none at all with NOWAIT.
    // STATUS: "OK", "OWNED" (held already), "TIMEOUT" or why it failed. True when held.
    bool Use(const TextString& givenName, const TextString& waitSeconds, bool noWait,
             ScriptVariable* status);
    void Free(const TextString& givenName, ScriptVariable* status);
    void FreeAll();
    // Appends the names held, as first given, to the variable.
    void ListOwned(ScriptVariable& variable);

    // Ends every wait of USE, now and for the rest of the run. Called from any thread.
    void SignalAllWaiters();
    void StopBackgroundWork() override { SignalAllWaiters(); }

    // The name as the mutex knows it: trimmed of blanks and tabs, upper case, at most 259
    // characters, '\' replaced by '/'.
    static void NormaliseName(const TextString& givenName, TextString& name);

private:
    // Sets STATUS to "OK" and normalises the name; false (with the status text) when it is
    // empty.
    static bool StartStatement(const TextString& givenName, TextString& name,
                               ScriptVariable* status);
    SerializationObject* Find(const TextString& name);
    // Removes and deletes the entry, which releases its mutex.
    void Remove(SerializationObject* entry);
    SerializationObject* Append(std::unique_ptr<SerializationObject> entry);

    std::mutex lock;
    std::vector<std::unique_ptr<SerializationObject>> entries;
    bool stopped = false;
};
