#pragma once

#include <string_view>

// The one check every statement and program makes before it removes, moves, truncates or
// overwrites what a name names: an empty or blank name names nothing (it is never taken as the
// current or the root directory), a file name whose last part is empty (a name ending in a
// separator) names no file, a removal of a whole directory or by pattern never starts at the
// root directory, and a directory is never removed or synchronised into through a symbolic link
// it was named by. Beside it, how the two directories of a copy or sync lie to each other.
namespace platform {

// What is about to be done to the named file or directory.
enum class NamedPathUse {
    WriteFile,        // create, replace, append to or truncate the file
    DeleteFile,       // delete the file, or every file a pattern matches
    RenameFile,       // rename or move the file (either name)
    CreateDirectory,  // make every missing level of the directory
    RemoveDirectory,  // remove the directory, and its files or tree with it
    SyncDirectory,    // copy a tree from or to the directory, deleting what the source lacks
};

// True when the name names nothing: it is empty or holds blanks only.
bool IsBlankName(std::string_view path);

// True when the last part of the path is a symbolic link, wherever it leads (a loop too);
// separators at the end of the path do not lead through it.
bool IsNamedLink(std::string_view path);

// The text of the refusal ("Cannot remove empty directory name", ...), or nullptr when the name
// may be used so. Both '/' and '\' separate components; the root directory is also found under
// another spelling ("//", "/.", "/tmp/..") and through a symbolic link. A directory to remove
// whose last part is a symbolic link, "." or ".." is refused: the removal would empty what the
// link (or the walk up) leads to, and then fail on the name.
const char* RefusedPathText(std::string_view path, NamedPathUse use);

// The refusal of a directory removal named by a symbolic link, locally and on an FTP server.
inline constexpr const char* kRemovalThroughLinkText =
    "Cannot remove a directory named by a symbolic link";
// The refusal of a directory removal whose last part is "." or "..".
inline constexpr const char* kRemovalOfDotNameText =
    "Cannot remove a directory named by '.' or '..'";

// True when the refusal is of what a name leads to (a symbolic link, "." or ".."), which a report
// names beside the text as it names the file of any other failure; the other refusals are of
// the name itself (an empty one, the root directory) and say so alone.
bool RefusalNamesEntry(const char* refusal);

// The failure of a copy into a directory of the target's tree that is a symbolic link (see
// LinkedLevels).
inline constexpr const char* kCopyThroughLinkText = "Cannot copy through a symbolic link";

// How a source directory and a target directory lie to each other once ".", ".." and symbolic
// links are resolved (levels that do not exist yet count as named): apart, the same directory,
// or one inside the other's tree.
enum class DirectoryOverlap { Apart, Same, TargetInsideSource, SourceInsideTarget };
DirectoryOverlap OverlapOf(std::string_view source, std::string_view target);

}  // namespace platform
