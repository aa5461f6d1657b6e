/*
 * Brings a target directory in line with a source directory. Run checks the two names, then the
 * copy phase writes files that are missing or differ, and the delete phase removes target files
 * that the source lacks, unless noDelete is set. Both phases pass their entries through the same
 * filters and put each change to Confirm as an event before acting; file events that go through
 * then reach Done and are kept unless events are discarded. In test mode the events arise without
 * a file being touched.
 */
#include "foundation/DirectorySync.h"

#include <cstdint>

#include "foundation/ExternalFile.h"
#include "foundation/PathItem.h"
#include "platform/files/LinkedLevels.h"
#include "platform/files/NamedPath.h"

namespace {

// The cast comes before the shift because shifting a 32-bit value by 32 is undefined. The parts 1
// and 5 give 4294967301.
uint64_t SizeOf(ExternalFile& file) {
    uint32_t high = 0;
    uint32_t low = 0;
    file.GetSizeParts(high, low);
    return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace

// Accepts every event. A false answer makes the phases skip the entry and keep no event for it.
bool DirectorySync::Confirm(SyncEvent&) {
    return true;
}

void DirectorySync::Done(SyncEvent&) {}

// Returns null when the run may go ahead, else the reason for refusing it. named is set only where
// the refusal picks out one of the two directories.
const char* DirectorySync::RefusedDirectoryText(const char* targetDirectory,
                                                const char* sourceDirectory,
                                                const char*& named) const {
    named = nullptr;
    for (const char* directory : {targetDirectory, sourceDirectory}) {
        if (const char* refusal =
                platform::RefusedPathText(directory, platform::NamedPathUse::SyncDirectory)) {
            return refusal;
        }
    }
    if (!noDelete) {
        // The delete phase deletes by the pattern "*" in the target directory.
        ExternalFile target("*");
        target.SetDefaultDirectory(targetDirectory);
        if (const char* refusal = platform::RefusedPathText(target.GetFullName(),
                                                            platform::NamedPathUse::DeleteFile)) {
            return refusal;
        }
    }
    // With one directory inside the other, the copies would land in the source's own tree, and
    // the delete phase would take the source's files for ones the source lacks.
    switch (platform::OverlapOf(sourceDirectory, targetDirectory)) {
        case platform::DirectoryOverlap::Same:
            named = targetDirectory;
            return "Cannot synchronise a directory with itself";
        case platform::DirectoryOverlap::TargetInsideSource:
            named = targetDirectory;
            return "Cannot synchronise into a directory inside the source";
        case platform::DirectoryOverlap::SourceInsideTarget:
            named = sourceDirectory;
            return "Cannot synchronise from a directory inside the target";
        case platform::DirectoryOverlap::Apart:
            break;
    }
    // This applies only to a run that deletes; with noDelete a linked target directory passes this
    // check.
    if (!noDelete && platform::IsNamedLink(targetDirectory)) {
        named = targetDirectory;
        return "Cannot synchronise into a directory named by a symbolic link";
    }
    return nullptr;
}

void DirectorySync::Run(const char* targetDirectory, const char* sourceDirectory) {
    const char* named = nullptr;
    if (const char* refusal = RefusedDirectoryText(targetDirectory, sourceDirectory, named)) {
        throw ExternalFileException(named != nullptr ? named : targetDirectory, refusal);
    }
    ExternalFile source("*");
    source.SetDefaultDirectory(sourceDirectory);
    ExternalFile target("*");
    target.SetDefaultDirectory(targetDirectory);
    // Answers remembered from an earlier run must not decide for directories of this one.
    hasRefusedDirectory = false;
    hasHandledDirectory = false;
    CopyPhase(source, target);
    // An exception from the copy phase skips the deletions, so after a failed copy they happen
    // only if acceptErrors let the run go on.
    if (!noDelete) {
        DeletePhase(source, target);
    }
}

// An empty pattern filters nothing. An entry that matches both patterns is left out, since ignore
// is applied after only.
bool DirectorySync::PassesFilters(const ExternalFile& entry) const {
    if (only.IsNotEmpty() && !entry.NameMatches(only)) {
        return false;
    }
    return ignore.IsEmpty() || !(entry.NameMatches(ignore) || entry.LastComponentMatches(ignore));
}

// Tells whether files may be copied into the directory, asking Confirm once for consecutive
// entries of the same one: a/1 and a/2 raise a single event for a. Only the last refused and the
// last accepted directory are remembered. The flags beside the texts keep an empty directory name
// apart from "none yet".
bool DirectorySync::PrepareTargetDirectory(ExternalFile& targetFile,
                                           const TextString& relativeDirectory) {
    if (hasRefusedDirectory && refusedDirectory.IsEqual(relativeDirectory)) {
        return false;
    }
    if (hasHandledDirectory && handledDirectory.IsEqual(relativeDirectory)) {
        return true;
    }
    auto event = std::make_unique<SyncEvent>(relativeDirectory, SyncEvent::kNew, 0);
    if (!Confirm(*event)) {
        refusedDirectory = relativeDirectory;
        hasRefusedDirectory = true;
        return false;
    }
    if (!test) {
        // A failure shows as the copy error that follows.
        targetFile.CreateDirectoryPath();
    }
    handledDirectory = relativeDirectory;
    hasHandledDirectory = true;
    Keep(std::move(event));
    return true;
}

// Returns true when the pair needs no copy; backward tells the caller to copy from target to
// source. With a slip of 2, a source time of 100 and equal sizes, a target time of 101 is skipped.
// A target time of 103 is overwritten by default, left alone with keepNewer and copied back with
// bothWays.
bool DirectorySync::SkipCopy(ExternalFile& sourceFile, ExternalFile& targetFile,
                             bool& backward) const {
    backward = false;
    const time_t sourceTime = sourceFile.GetModifiedTime();
    const time_t targetTime = targetFile.GetModifiedTime();
    // Only a target newer by more than the slip counts as newer: one within the slip may be
    // an older version and is never copied back over the source.
    if ((keepNewer || bothWays) && targetTime > sourceTime + slip) {
        // If both settings are on, bothWays wins and the newer target is copied back.
        backward = bothWays;
        return !bothWays;
    }
    // Times within the slip are not enough: a difference in size still causes a copy from source
    // to target.
    return targetTime - slip <= sourceTime && sourceTime <= targetTime + slip &&
           SizeOf(sourceFile) == SizeOf(targetFile);
}

void DirectorySync::CopyPhase(ExternalFile& source, ExternalFile& target) {
    // A source that cannot be listed would look empty, and the delete phase would empty the
    // target.
    source.FindFiles(ExternalFile::kRequireListing | (recursive ? ExternalFile::kDescend : 0));
    // Entry names are relative, so one name completed with either base gives the two files of a
    // pair.
    const TextString sourceBase(source.GetDirectoryPath());
    const TextString targetBase(target.GetDirectoryPath());
    platform::LinkedLevels linkedLevels(targetBase.GetView());
    for (const ListItem* item = source.GetFoundEntries().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        ExternalFile entry(static_cast<const PathItem*>(item)->GetText());
        if (!PassesFilters(entry)) {
            continue;
        }
        const TextString relativeDirectory(entry.GetDirectoryPath());
        // No directory is made through a linked one either.
        const bool linkedDirectory = linkedLevels.Passes(relativeDirectory.GetView());
        const TextString relativeName(entry.GetFullName());
        ExternalFile sourceFile(relativeName);
        sourceFile.SetDefaultDirectory(sourceBase);
        ExternalFile targetFile(relativeName);
        targetFile.SetDefaultDirectory(targetBase);
        // A refused directory drops its missing files here, without a Confirm call for each of
        // them.
        if (!linkedDirectory && !targetFile.Exists() &&
            !PrepareTargetDirectory(targetFile, relativeDirectory)) {
            continue;
        }
        const bool targetExists = targetFile.FileExists();
        bool backward = false;
        // A missing target is copied without any comparison, and backward stays false.
        if (targetExists && SkipCopy(sourceFile, targetFile, backward)) {
            continue;
        }
        auto event = std::make_unique<SyncEvent>(
            relativeName, targetExists ? SyncEvent::kReplaced : SyncEvent::kNew, 1);
        if (!Confirm(*event)) {
            continue;
        }
        // Refused in the TEST form too, so that it tells what the run would do.
        if (linkedDirectory) {
            // Built even when it is not thrown, because it supplies the error text that the event
            // records.
            const ExternalFileException refusal(targetFile.GetFullName(),
                                                platform::kCopyThroughLinkText);
            if (!acceptErrors) {
                throw refusal;
            }
            event->SetFailed(refusal.GetErrorText());
        } else if (!test) {
            try {
                // The event still says replaced under the same relative name, although here the
                // source file is the one written.
                if (backward) {
                    targetFile.Copy(sourceFile.GetFullName(), true, false);
                } else {
                    sourceFile.Copy(targetFile.GetFullName(), true, false);
                }
            } catch (const ExternalFileException& error) {
                // With acceptErrors the failure is noted in the event, which still goes to Done,
                // and the loop moves on to the next entry.
                if (!acceptErrors) {
                    throw;
                }
                event->SetFailed(error.GetErrorText());
            }
        }
        // Done has to come first, since Keep takes the event away and may destroy it.
        Done(*event);
        Keep(std::move(event));
    }
}

void DirectorySync::DeletePhase(ExternalFile& source, ExternalFile& target) {
    // The listing is not required to succeed as it is for the source: an entry missed here only
    // leaves a file undeleted.
    target.FindFiles(recursive ? ExternalFile::kDescend : 0);
    const TextString sourceBase(source.GetDirectoryPath());
    const TextString targetBase(target.GetDirectoryPath());
    for (const ListItem* item = target.GetFoundEntries().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        ExternalFile entry(static_cast<const PathItem*>(item)->GetText());
        // A file that the filters leave out stays in the target even if the source lacks it.
        if (!PassesFilters(entry)) {
            continue;
        }
        const TextString relativeName(entry.GetFullName());
        ExternalFile sourceFile(relativeName);
        sourceFile.SetDefaultDirectory(sourceBase);
        // Looks for the file itself, not for a copy made earlier, so a source file whose copy was
        // refused or failed still protects its target.
        if (sourceFile.FileExists()) {
            continue;
        }
        auto event = std::make_unique<SyncEvent>(relativeName, SyncEvent::kDeleted, 1);
        if (!Confirm(*event)) {
            continue;
        }
        if (!test) {
            ExternalFile targetFile(relativeName);
            targetFile.SetDefaultDirectory(targetBase);
            try {
                targetFile.Delete();
            } catch (const ExternalFileException&) {
                // The file stays, unreported.
                continue;
            }
        }
        Done(*event);
        Keep(std::move(event));
    }
}

// Takes ownership in either case: with discardEvents the event is destroyed on return, so callers
// must not use it afterwards.
void DirectorySync::Keep(std::unique_ptr<SyncEvent> event) {
    if (!discardEvents) {
        events.AddTail(std::move(event));
    }
}
