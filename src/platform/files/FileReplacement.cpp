#include "platform/files/FileReplacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>

#include "platform/files/FileSystem.h"
#include "platform/files/NamedPath.h"
#include "platform/files/WriteAll.h"
#include "platform/process/ProcessIdentity.h"
#include "platform/text/DecimalReading.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr char kTemporaryMark[] = ".tmp";
constexpr size_t kRandomDigits = 8;
// Appended to a complete new file that is being copied into a file with several links.
constexpr std::string_view kCompleteMark = ".in";
constexpr size_t kCopyBlockSize = 65536;
// As many symbolic links as the system follows in one name.
constexpr int kMaxLinksFollowed = 40;

// Keeps errno across a clean-up call.
class ErrnoKeeper {
public:
    ErrnoKeeper() : saved(errno) {}
    ~ErrnoKeeper() { errno = saved; }
    ErrnoKeeper(const ErrnoKeeper&) = delete;
    ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

private:
    int saved;
};

// The process id in the name of one of the target's new files (complete set when it is marked
// complete); 0 for any other name.
int32_t WriterOf(std::string_view name, std::string_view targetName, bool& complete) {
    const std::string_view mark(kTemporaryMark);
    if (name.size() <= targetName.size() + mark.size() || !name.starts_with(targetName) ||
        name.substr(targetName.size(), mark.size()) != mark) {
        return 0;
    }
    name.remove_prefix(targetName.size() + mark.size());
    complete = name.ends_with(kCompleteMark);
    if (complete) {
        name.remove_suffix(kCompleteMark.size());
    }
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos || name.size() - dash - 1 != kRandomDigits ||
        name.substr(dash + 1).find_first_not_of("0123456789abcdef") != std::string_view::npos) {
        return 0;
    }
    int32_t writer = 0;
    return ReadIntegerDigits(name.substr(0, dash), writer) ? writer : 0;
}

// Writes the bytes of the file from over the contents of the file to, in place, and flushes
// them to disk; false with errno set.
bool CopyInto(const std::string& from, const std::string& to) {
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        return false;
    }
    const int target = ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
    bool done = target >= 0;
    off_t length = 0;
    std::array<char, kCopyBlockSize> block;
    while (done) {
        const ssize_t got = ::read(source, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            done = got == 0;
            break;
        }
        done = WriteAll(target, std::string_view(block.data(), static_cast<size_t>(got)));
        length += got;
    }
    done = done && ::ftruncate(target, length) == 0 && ::fsync(target) == 0;
    const ErrnoKeeper keeper;
    ::close(source);
    if (target >= 0) {
        ::close(target);
    }
    return done;
}

// A kill leaves a writer's new file behind. Before each write the ones whose writer no longer
// runs are removed; a complete one marked for copying into the target is copied first, which
// finishes the copy the kill cut short. A process id that has been given to a new process keeps
// its file until that one ends.
void RecoverAbandonedFiles(const std::string& target) {
    const ErrnoKeeper keeper;
    const fs::path targetPath(target);
    const std::string targetName = targetPath.filename().string();
    fs::path directory = targetPath.parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    std::error_code error;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        bool complete = false;
        const int32_t writer = WriterOf(entry->path().filename().native(), targetName, complete);
        if (writer == 0 || writer == CurrentProcessId() || ProcessExists(writer)) {
            continue;
        }
        if (!complete || CopyInto(entry->path().native(), target)) {
            ::unlink(entry->path().c_str());
        }
    }
}

// The file a write to path lands in: path itself, or where its symbolic links lead, followed
// link by link as an open for writing follows them, to a file that a write creates when it is
// missing and its directory exists. False with errno set where the links lead nowhere a file
// can be written: a loop or too many links (ELOOP), a missing directory (ENOENT) or one that is
// no directory (ENOTDIR).
bool ResolveTarget(const std::string& path, std::string& target) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        target = path;
        return true;
    }
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
        target = resolved;
        return true;
    }
    // A link the system follows to a file without a name of its own (/dev/stdout to a pipe) is
    // written as named.
    if (::stat(path.c_str(), &info) == 0) {
        target = path;
        return true;
    }
    if (errno != ENOENT) {
        return false;
    }
    // A link that leads to no file: the write creates the file its last link names.
    std::string current = path;
    for (int links = 0; ::lstat(current.c_str(), &info) == 0 && S_ISLNK(info.st_mode); ++links) {
        std::array<char, PATH_MAX> linkTarget;
        const ssize_t length = ::readlink(current.c_str(), linkTarget.data(), linkTarget.size());
        if (links == kMaxLinksFollowed || length < 0 ||
            static_cast<size_t>(length) == linkTarget.size()) {
            errno = length < 0 ? errno : ELOOP;
            return false;
        }
        const std::string next(linkTarget.data(), static_cast<size_t>(length));
        current = !next.empty() && next.front() == '/'
                      ? next
                      : (fs::path(current).parent_path() / next).string();
    }
    const fs::path missing(current);
    const std::string directory =
        missing.has_parent_path() ? missing.parent_path().string() : std::string(".");
    if (::realpath(directory.c_str(), resolved) == nullptr) {
        return false;
    }
    target = (fs::path(resolved) / missing.filename()).string();
    return true;
}

// What an open for writing would be allowed, and more: a file without any write bit is
// read-only for everyone.
bool MayWrite(const std::string& path, const struct stat& info) {
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return false;
    }
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool IsDeviceOrPipe(const struct stat& info) {
    return S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode) ||
           S_ISSOCK(info.st_mode);
}

// Creates a file of a new name beside the target; the process umask applies to its mode.
bool CreateNewFile(const std::string& target, std::string& name) {
    constexpr int kAttempts = 64;
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%s%d-%08x", kTemporaryMark,
                      static_cast<int>(CurrentProcessId()), static_cast<unsigned>(random()));
        std::string candidate = target + suffix;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            name = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool FlushToDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool flushed = ::fsync(fd) == 0;
    const ErrnoKeeper keeper;
    ::close(fd);
    return flushed;
}

}  // namespace

FileReplacement::FileReplacement(const std::string& path) {
    if (!ResolveTarget(path, target)) {
        unresolved = errno;
        target = path;
    }
}

FileReplacement::~FileReplacement() {
    if (!writePath.empty() && !WritesInPlace()) {
        const ErrnoKeeper keeper;
        ::unlink(writePath.c_str());
    }
}

bool FileReplacement::Begin() {
    if (unresolved != 0) {
        errno = unresolved;
        return false;
    }
    if (RefusedPathText(target, NamedPathUse::WriteFile) != nullptr) {
        errno = EINVAL;
        return false;
    }
    targetExists = ::stat(target.c_str(), &original) == 0;
    if (targetExists && !MayWrite(target, original)) {
        return false;
    }
    if (targetExists && IsDeviceOrPipe(original)) {
        writePath = target;
        return true;
    }
    RecoverAbandonedFiles(target);
    return CreateNewFile(target, writePath);
}

bool FileReplacement::Commit() {
    if (WritesInPlace()) {
        writePath.clear();
        return true;
    }
    if (!FlushToDisk(writePath)) {
        return false;
    }
    if (targetExists && original.st_nlink > 1) {
        return CopyIntoLinkedTarget();
    }
    if (targetExists) {
        TakeOverTargetIdentity();
    }
    if (targetExists && ::chmod(writePath.c_str(), original.st_mode & 07777) != 0) {
        return false;
    }
    if (::rename(writePath.c_str(), target.c_str()) != 0) {
        return false;
    }
    writePath.clear();
    return true;
}

// Owner and attribute bits where the process may set them; the mode follows.
void FileReplacement::TakeOverTargetIdentity() {
    const ErrnoKeeper keeper;
    if (::chown(writePath.c_str(), original.st_uid, original.st_gid) != 0) {
        ::chown(writePath.c_str(), static_cast<uid_t>(-1), original.st_gid);
    }
    uint32_t bits = 0;
    if (GetAttributeBits(target.c_str(), bits) && bits != 0) {
        SetAttributeBits(writePath.c_str(), bits);
    }
}

// Marked complete before the copy starts: from then on a kill leaves a file that the next
// replacement copies in.
bool FileReplacement::CopyIntoLinkedTarget() {
    std::string marked = writePath;
    marked.append(kCompleteMark);
    if (::rename(writePath.c_str(), marked.c_str()) != 0) {
        return false;
    }
    writePath = marked;
    if (!CopyInto(marked, target)) {
        return false;
    }
    ::unlink(marked.c_str());
    writePath.clear();
    return true;
}

void FinishInterruptedReplacements(const std::string& path) {
    const ErrnoKeeper keeper;
    std::string target;
    if (ResolveTarget(path, target)) {
        RecoverAbandonedFiles(target);
    }
}

}  // namespace platform
