#pragma once

#include <memory>

#include "foundation/LinkedList.h"
#include "foundation/SyncEvent.h"
#include "foundation/TextString.h"

class ExternalFile;

// Makes a target directory match a source directory file by file: copies every source file
// that the target lacks or has in another version, creating missing target directories on the
// way, then deletes target files that the source lacks. Directories are never removed, and no
// symbolic link is followed into a directory: the walks pass linked directories by, and a copy
// into a directory of the target that is a link is a copy error.
//
// Every action is offered to Confirm before it is carried out and reported to Done after it
// (directory creations are not reported); accepted actions are kept as events unless discard
// events is set.
class DirectorySync {
public:
    DirectorySync() = default;
    DirectorySync(const DirectorySync&) = delete;
    DirectorySync& operator=(const DirectorySync&) = delete;
    virtual ~DirectorySync() = default;

    // Synchronises; a copy error ends the run with its ExternalFileException unless errors are
    // accepted. A source directory that cannot be listed ends it before anything is deleted.
    // Directory arguments may end with a separator or not. Directories that RefusedDirectoryText
    // refuses end it at once with that text, before anything is touched.
    void Run(const char* targetDirectory, const char* sourceDirectory);
    // Why the directories may not be synchronised: an empty or blank name, the same directory
    // for both or one inside the other (after ".", ".." and links), or, unless nothing is to be
    // deleted, a target that is the root directory or is named by a symbolic link. nullptr when
    // they may. named: the directory that a report names beside the text (nullptr for a name
    // refused as such: an empty one, the root directory). Set the options first.
    const char* RefusedDirectoryText(const char* targetDirectory, const char* sourceDirectory,
                                     const char*& named) const;

    // ";"-separated name patterns: only matching files are handled / files whose name or
    // directory name matches are left alone.
    void SetOnlyMask(const char* patterns) { only.Assign(patterns); }
    void SetIgnoreMask(const char* patterns) { ignore.Assign(patterns); }
    void SetRecursive(bool on) { recursive = on; }
    // Modification times this many seconds apart still count as equal.
    void SetSlip(int seconds) { slip = seconds; }
    // Never overwrite a target file that is newer than the source file.
    void SetKeepNew(bool on) { keepNewer = on; }
    // Copy a newer target file back onto the source.
    void SetBothWays(bool on) { bothWays = on; }
    void SetNoDelete(bool on) { noDelete = on; }
    // Report what would be done without changing anything.
    void SetTest(bool on) { test = on; }
    // Record a copy error in its event (kind failed) and go on.
    void SetAccept(bool on) { acceptErrors = on; }
    void SetDiscardEvents(bool on) { discardEvents = on; }

    const LinkedList& GetEvents() const { return events; }

protected:
    // Asked before an action; false refuses it.
    virtual bool Confirm(SyncEvent& event);
    // Told after an accepted action was carried out (or, testing, would have been).
    virtual void Done(SyncEvent& event);

private:
    bool PassesFilters(const ExternalFile& entry) const;
    // False when the entry's target directory is missing and may not be created.
    bool PrepareTargetDirectory(ExternalFile& targetFile, const TextString& relativeDirectory);
    // True when the target file holds the same version as the source file, or is to be kept;
    // backward is set when the target is newer and goes back to the source.
    bool SkipCopy(ExternalFile& sourceFile, ExternalFile& targetFile, bool& backward) const;
    void CopyPhase(ExternalFile& source, ExternalFile& target);
    void DeletePhase(ExternalFile& source, ExternalFile& target);
    void Keep(std::unique_ptr<SyncEvent> event);

    int slip = 0;
    LinkedList events;
    TextString only;
    TextString ignore;
    bool recursive = false;
    bool noDelete = false;
    bool bothWays = false;
    bool discardEvents = false;
    bool test = false;
    bool acceptErrors = false;
    bool keepNewer = false;
    // The last directory refused and the last one handled, during one Run.
    bool hasRefusedDirectory = false;
    bool hasHandledDirectory = false;
    TextString refusedDirectory;
    TextString handledDirectory;
};
