#include "platform/files/NamedPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

namespace platform {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the last part of the path begins: after its last separator.
size_t LastPartStart(std::string_view path) {
    return static_cast<size_t>(path.rend() - std::find_if(path.rbegin(), path.rend(), IsSeparator));
}

// True when the last part of a path names no file: it is empty or blank (the path ends in a
// separator), or "." or "..".
bool NamesNoFile(std::string_view path) {
    const std::string_view last = path.substr(LastPartStart(path));
    return last == "." || last == ".." || IsBlankName(last);
}

// True when the directory ("" the current one) is the root directory, however it is spelled
// or linked to.
bool IsRootDirectory(std::string_view path) {
    std::string systemPath = path.empty() ? std::string(".") : std::string(path);
    std::replace(systemPath.begin(), systemPath.end(), '\\', '/');
    if (std::all_of(systemPath.begin(), systemPath.end(), [](char c) { return c == '/'; })) {
        return true;
    }
    struct stat root {};
    struct stat directory {};
    return ::stat("/", &root) == 0 && ::stat(systemPath.c_str(), &directory) == 0 &&
           root.st_dev == directory.st_dev && root.st_ino == directory.st_ino;
}

// True for a pattern whose files lie in the root directory ("/*", "/tmp/../*.log").
bool IsPatternInRoot(std::string_view path) {
    const size_t start = LastPartStart(path);
    return path.find_first_of("*?", start) != std::string_view::npos &&
           IsRootDirectory(path.substr(0, start));
}

}  // namespace

bool IsBlankName(std::string_view path) {
    return std::all_of(path.begin(), path.end(), IsBlank);
}

const char* RefusedPathText(std::string_view path, NamedPathUse use) {
    switch (use) {
        case NamedPathUse::WriteFile:
            return NamesNoFile(path) ? "Cannot write to empty file name" : nullptr;
        case NamedPathUse::DeleteFile:
            if (NamesNoFile(path)) {
                return "Cannot delete empty file name";
            }
            return IsPatternInRoot(path) ? "Cannot delete files of the root directory" : nullptr;
        case NamedPathUse::RenameFile:
            return NamesNoFile(path) ? "Cannot rename empty file name" : nullptr;
        case NamedPathUse::CreateDirectory:
            return IsBlankName(path) ? "Cannot create empty directory name" : nullptr;
        case NamedPathUse::RemoveDirectory:
            if (IsBlankName(path)) {
                return "Cannot remove empty directory name";
            }
            return IsRootDirectory(path) ? "Cannot remove the root directory" : nullptr;
        case NamedPathUse::SyncDirectory:
            return IsBlankName(path) ? "Cannot synchronise empty directory name" : nullptr;
    }
    return nullptr;
}

}  // namespace platform
