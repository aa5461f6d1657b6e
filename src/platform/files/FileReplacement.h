#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// One write that replaces the whole contents of a file, so that it honours what the file is
// and a kill at any moment leaves the old or the new contents:
//
// - A name that names no file (see RefusedPathText) is refused with EINVAL.
// - A file the process may not write (no write permission for it, or no write bit at all, the
//   read-only attribute that even the superuser respects) is refused with EACCES.
// - A device or a FIFO is written in place, never replaced or truncated.
// - Any other file gets its new contents in a new file beside it (named after it, ".tmp", the
//   writer's process id, '-' and eight hexadecimal digits), which is flushed to disk and then
//   renamed over it with the old file's mode, owner (where the process may set it) and
//   attribute bits. A file with more than one link keeps its links: the complete new file is
//   marked (".in" appended) and copied into the old one; a copy that a kill cut short is
//   finished by the next replacement of the file.
// - A symbolic link is followed and its target replaced, or created when the link leads to a
//   missing file in an existing directory (as an open for writing creates it). A name whose
//   links lead nowhere a file can be made is refused with the system's error and the link left
//   as it is: a loop or too many links (ELOOP), a missing directory (ENOENT), a file in place
//   of a directory (ENOTDIR).
//
// Before each write the new files of the target that ended writers left behind are removed (or,
// when marked, first copied into place), so that they never pile up.
//
// Use: Begin, write the new contents to GetWritePath() (opened, written and closed by the
// caller), Commit. A replacement that is not committed removes its new file.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Checks the target and creates the new file; false with errno set.
    bool Begin();
    // Where the new contents go: the new file, or the target itself when it is a device or FIFO.
    const std::string& GetWritePath() const { return writePath; }
    bool WritesInPlace() const { return writePath == target; }
    // The file replaced: the path given, or the file its symbolic link leads to.
    const std::string& GetTargetPath() const { return target; }
    // Puts the new contents in the target's place; false with errno set (the old contents then
    // stay).
    bool Commit();

private:
    bool CopyIntoLinkedTarget();
    void TakeOverTargetIdentity();

    std::string target;
    std::string writePath;
    struct stat original {};
    bool targetExists = false;
    // The errno of a name whose links lead nowhere; 0 when they were followed.
    int unresolved = 0;
};

// Finishes what killed replacements of the file at path left undone: a file with more than one
// link may have been left half copied until then, so its readers call this first.
void FinishInterruptedReplacements(const std::string& path);

}  // namespace platform
