/*
 * Turns synchronisation events into lines of two script variables and, when logging, into report
 * lines. Confirm reports new directories and Done reports the events passed to it; both go through
 * Report, which collects the path first and then writes the line.
 */
#include "engine/ScriptDirectorySync.h"

#include "foundation/ExternalFileConsole.h"
#include "foundation/SyncEvent.h"
#include "language/ScriptVariable.h"

ScriptDirectorySync::ScriptDirectorySync(bool log, ScriptVariable* copied, ScriptVariable* deleted,
                                         ExternalFileConsole& output)
    : output(output), log(log), copied(copied), deleted(deleted) {
    // Clearing here keeps paths of an earlier synchronisation out of the new lists.
    if (copied != nullptr) {
        copied->Clear();
    }
    if (deleted != nullptr) {
        deleted->Clear();
    }
}

bool ScriptDirectorySync::Confirm(SyncEvent& event) {
    // Other events are left for Done; reporting them here as well would list them twice.
    if (event.IsDirectory() && event.IsNew()) {
        Report(event, true);
    }
    return true;
}

void ScriptDirectorySync::Done(SyncEvent& event) {
    Report(event, false);
}

void ScriptDirectorySync::Report(const SyncEvent& event, bool created) {
    Collect(event);
    if (log) {
        WriteLine(event, created);
    }
}

void ScriptDirectorySync::Collect(const SyncEvent& event) {
    // A created directory counts as new and so lands among the copied paths. An event that is
    // neither new, replaced nor deleted is collected nowhere, though the log still shows it.
    if (copied != nullptr && (event.IsNew() || event.IsReplaced())) {
        copied->AppendLine(event.GetName());
    } else if (deleted != nullptr && event.IsDeleted()) {
        deleted->AppendLine(event.GetName());
    }
}

// Every label is 20 characters wide, so the paths line up.
void ScriptDirectorySync::WriteLine(const SyncEvent& event, bool created) {
    if (event.IsDeleted()) {
        output << "... Deleted         ";
    } else if (event.IsNew()) {
        output << (created ? "... Created         " : "... Copied          ");
    } else if (event.IsReplaced()) {
        output << "... Replaced        ";
    } else {
        // The error text takes the first line, and the path follows on a second one, indented to
        // the same column.
        output << "... *NOT PROCESSED* " << event.GetErrorText() << "\n              file: ";
    }
    output << event.GetName() << "\n";
    output.Flush();
}
