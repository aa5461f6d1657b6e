#include "datastores/ReplaceFileContents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/files/WriteAll.h"

namespace {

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
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(random()));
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
    TemporaryFile temporary;
    return temporary.Create(target) && (!exists || temporary.CopyModeFrom(original)) &&
           temporary.WriteAll(contents) && temporary.CloseAndRename(target);
}
