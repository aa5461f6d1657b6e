#pragma once

#include <string_view>

// The one check every statement and program makes before it removes, moves, truncates or
// overwrites what a name names: an empty or blank name names nothing (it is never taken as the
// current or the root directory), a file name whose last part is empty (a name ending in a
// separator) names no file, and a removal of a whole directory or by pattern never starts at
// the root directory.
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

// The text of the refusal ("Cannot remove empty directory name", ...), or nullptr when the name
// may be used so. Both '/' and '\' separate components; the root directory is also found under
// another spelling ("//", "/.", "/tmp/..") and through a symbolic link.
const char* RefusedPathText(std::string_view path, NamedPathUse use);

}  // namespace platform
