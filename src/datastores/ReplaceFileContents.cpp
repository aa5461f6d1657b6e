#include "datastores/ReplaceFileContents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>

#include "platform/files/WriteAll.h"
#include "platform/process/ProcessIdentity.h"

namespace {

namespace fs = std::filesystem;

// A temporary file is named after its target, this mark, the writer's process id, '-' and
// eight hexadecimal digits.
constexpr char kTemporaryMark[] = ".tmp";
constexpr size_t kRandomDigits = 8;

// The process id in the name of one of the target's temporary files; 0 for any other name.
int32_t WriterOf(std::string_view name, std::string_view targetName) {
    const std::string_view mark(kTemporaryMark);
    if (name.size() <= targetName.size() + mark.size() || !name.starts_with(targetName) ||
        name.substr(targetName.size(), mark.size()) != mark) {
        return 0;
    }
    name.remove_prefix(targetName.size() + mark.size());
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos || name.size() - dash - 1 != kRandomDigits ||
        name.substr(dash + 1).find_first_not_of("0123456789abcdef") != std::string_view::npos) {
        return 0;
    }
    int32_t writer = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, writer);
    return error == std::errc() && end == name.data() + dash ? writer : 0;
}

// A write killed before its rename leaves its temporary file behind. Before each write the
// ones whose writer no longer runs are removed, so that they never pile up; a process id that
// has been given to a new process keeps its file until that one ends.
void RemoveAbandonedTemporaries(const std::string& target) {
    const fs::path targetPath(target);
    const std::string targetName = targetPath.filename().string();
    fs::path directory = targetPath.parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    std::error_code error;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const int32_t writer = WriterOf(entry->path().filename().native(), targetName);
        if (writer != 0 && writer != platform::CurrentProcessId() &&
            !platform::ProcessExists(writer)) {
            ::unlink(entry->path().c_str());
        }
    }
}

// Closes the descriptor and removes the temporary file unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        const int savedErrno = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!name.empty()) {
            ::unlink(name.c_str());
        }
        errno = savedErrno;
    }

    // Creates a file of a new name beside the target; the process umask applies to its mode.
    bool Create(const std::string& target) {
        constexpr int kAttempts = 64;
        std::random_device random;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "%s%d-%08x", kTemporaryMark,
                          static_cast<int>(platform::CurrentProcessId()),
                          static_cast<unsigned>(random()));
            std::string candidate = target + suffix;
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                name = std::move(candidate);
                return true;
            }
            if (errno != EEXIST) {
                return false;
            }
        }
        return false;
    }

    bool WriteAll(std::string_view bytes) { return platform::WriteAll(fd, bytes); }

    bool CopyModeFrom(const struct stat& original) {
        return ::fchmod(fd, original.st_mode & 07777) == 0;
    }

    bool CloseAndRename(const std::string& target) {
        const bool synced = ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        fd = -1;
        if (!synced || !closed || ::rename(name.c_str(), target.c_str()) != 0) {
            return false;
        }
        name.clear();
        return true;
    }

private:
    int fd = -1;
    std::string name;
};

// The file a write to path lands in: the target of a symbolic link, else path itself.
std::string ResolveTarget(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
    const std::string target = ResolveTarget(path);
    struct stat original;
    const bool exists = ::stat(target.c_str(), &original) == 0;
    RemoveAbandonedTemporaries(target);
    TemporaryFile temporary;
    return temporary.Create(target) && (!exists || temporary.CopyModeFrom(original)) &&
           temporary.WriteAll(contents) && temporary.CloseAndRename(target);
}
