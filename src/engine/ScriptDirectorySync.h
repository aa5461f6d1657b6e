#pragma once

#include "foundation/DirectorySync.h"

class ExternalFileConsole;
class ScriptVariable;
class SyncEvent;

// The directory synchroniser of the SYNC statement: collects the paths of copied and deleted
// entries into the script's COPIED and DELETED variables and, with LOG, writes one report line
// per entry to the run's output.
class ScriptDirectorySync : public DirectorySync {
public:
    // Either variable may be null; those given are cleared (set and empty) at once. None of
    // the arguments is owned.
    ScriptDirectorySync(bool log, ScriptVariable* copied, ScriptVariable* deleted,
                        ExternalFileConsole& output);

protected:
    // Directory creations reach the report here, as they are never passed to Done.
    bool Confirm(SyncEvent& event) override;
    void Done(SyncEvent& event) override;

private:
    void Report(const SyncEvent& event, bool created);
    void Collect(const SyncEvent& event);
    void WriteLine(const SyncEvent& event, bool created);

    ExternalFileConsole& output;
    bool log;
    ScriptVariable* copied;
    ScriptVariable* deleted;
};
