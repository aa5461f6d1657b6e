#include "platform/files/NamedPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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

// The path as the system takes it: '/' separates components ("" the current directory).
std::string SystemPath(std::string_view path) {
    std::string systemPath = path.empty() ? std::string(".") : std::string(path);
    std::replace(systemPath.begin(), systemPath.end(), '\\', '/');
    return systemPath;
}

// The path without the separators at its end (the root directory keeps one).
std::string_view WithoutTrailingSeparators(std::string_view path) {
    while (path.size() > 1 && IsSeparator(path.back())) {
        path.remove_suffix(1);
    }
    return path;
}

// True when the last part of the path is "." or "..".
bool EndsInDotPart(std::string_view path) {
    const std::string_view last = path.substr(LastPartStart(path));
    return last == "." || last == "..";
}

// True when the last part of a path names no file: it is empty or blank (the path ends in a
// separator), or "." or "..".
bool NamesNoFile(std::string_view path) {
    return EndsInDotPart(path) || IsBlankName(path.substr(LastPartStart(path)));
}

// The components of the absolute path with ".", ".." and symbolic links resolved as far as
// the levels exist; the levels that do not exist yet follow as named.
std::vector<std::string> ResolvedParts(std::string_view path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(SystemPath(path), error);
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    if (error) {
        resolved = absolute.lexically_normal();
    }
    std::vector<std::string> parts;
    for (const std::filesystem::path& part : resolved) {
        if (!part.empty()) {
            parts.push_back(part.string());
        }
    }
    return parts;
}

// True when the outer parts begin the inner ones and are fewer.
bool LiesInside(const std::vector<std::string>& inner, const std::vector<std::string>& outer) {
    return outer.size() < inner.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

// True when the directory ("" the current one) is the root directory, however it is spelled
// or linked to.
bool IsRootDirectory(std::string_view path) {
    const std::string systemPath = SystemPath(path);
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

bool IsNamedLink(std::string_view path) {
    struct stat entry {};
    return ::lstat(SystemPath(WithoutTrailingSeparators(path)).c_str(), &entry) == 0 &&
           S_ISLNK(entry.st_mode);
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
            if (IsRootDirectory(path)) {
                return "Cannot remove the root directory";
            }
            if (EndsInDotPart(WithoutTrailingSeparators(path))) {
                return kRemovalOfDotNameText;
            }
            return IsNamedLink(path) ? kRemovalThroughLinkText : nullptr;
        case NamedPathUse::SyncDirectory:
            return IsBlankName(path) ? "Cannot synchronise empty directory name" : nullptr;
    }
    return nullptr;
}

bool RefusalNamesEntry(const char* refusal) {
    return refusal != nullptr && (std::string_view(refusal) == kRemovalThroughLinkText ||
                                  std::string_view(refusal) == kRemovalOfDotNameText);
}

DirectoryOverlap OverlapOf(std::string_view source, std::string_view target) {
    const std::vector<std::string> sourceParts = ResolvedParts(source);
    const std::vector<std::string> targetParts = ResolvedParts(target);
    if (sourceParts == targetParts) {
        return DirectoryOverlap::Same;
    }
    if (LiesInside(targetParts, sourceParts)) {
        return DirectoryOverlap::TargetInsideSource;
    }
    return LiesInside(sourceParts, targetParts) ? DirectoryOverlap::SourceInsideTarget
                                                : DirectoryOverlap::Apart;
}

}  // namespace platform
