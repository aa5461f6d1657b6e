/*
 * Wraps Linux file calls for removal, locking, attributes, storage facts, renaming and descriptor
 * paths, and checks plain names. The functions share no state but the name of one extended
 * attribute, which SetAttributeBits writes as decimal text and GetAttributeBits parses back.
 * RemoveRegularFile reports failure as text and GetStorageFacts by facts left false, while the
 * locking, attribute and rename calls leave the reason in errno.
 */
#include "platform/files/FileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <utility>

#include "platform/SystemError.h"
#include "platform/text/DecimalReading.h"

namespace platform {

namespace {

constexpr const char* kAttributeName = "user.frelk.attributes";

bool IsUnsupported(int error) {
    return error == ENOTSUP || error == ENOSYS;
}

}  // namespace

// lstat looks at the name itself, so a symbolic link is reported instead of its target being
// judged. A name already gone, before the look or by the unlink, counts as removed.
std::string RemoveRegularFile(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT
                   ? std::string()
                   : path + " cannot be removed: " + SystemErrorText(SystemErrorFromErrno(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return path + " is a directory";
    }
    if (S_ISLNK(info.st_mode)) {
        return path + " is a symbolic link";
    }
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        return path + " is a device";
    }
    if (S_ISFIFO(info.st_mode)) {
        return path + " is a FIFO";
    }
    if (S_ISSOCK(info.st_mode)) {
        return path + " is a socket";
    }
    if (!S_ISREG(info.st_mode)) {
        return path + " is not a regular file";
    }
    // unlink never removes a directory, should the name have become one since the look.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        return path + " cannot be removed: " + SystemErrorText(SystemErrorFromErrno(errno));
    }
    return std::string();
}

// A conflicting lock fails at once through LOCK_NB; only an interruption by a signal is tried
// again.
bool TryLockFile(int fd, bool exclusive) {
    int result;
    do {
        result = flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool GetAttributeBits(const char* path, uint32_t& bits) {
    bits = 0;
    char text[16];
    const ssize_t length = getxattr(path, kAttributeName, text, sizeof text);
    if (length < 0) {
        // The file itself must exist; a missing attribute only means no bits.
        if (errno == ENODATA || IsUnsupported(errno)) {
            struct stat info;
            return stat(path, &info) == 0;
        }
        return false;
    }
    // A value that is not a decimal number (written by someone else) counts as no bits.
    ReadIntegerDigits(std::string_view(text, static_cast<size_t>(length)), bits);
    return true;
}

StorageFacts GetStorageFacts(const char* path) {
    StorageFacts facts;
    struct statx info {};
    if (statx(AT_FDCWD, path, 0, STATX_TYPE | STATX_SIZE, &info) != 0) {
        return facts;
    }
    // The mask tells which attributes the file system reports at all, so a bit counts only when
    // set in both fields.
    facts.compressed =
        (info.stx_attributes_mask & info.stx_attributes & STATX_ATTR_COMPRESSED) != 0;
    facts.encrypted = (info.stx_attributes_mask & info.stx_attributes & STATX_ATTR_ENCRYPTED) != 0;
    if (!S_ISREG(info.stx_mode) || info.stx_size == 0) {
        return facts;
    }
    // A file system that keeps no holes reports the first at the end of the data.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A file that may not be read still returns the compressed and encrypted facts found above.
    if (fd < 0) {
        return facts;
    }
    const off_t hole = lseek(fd, 0, SEEK_HOLE);
    // With a size of 8192, a first hole at 4096 means sparse; one at 8192 is just the end of the
    // data.
    facts.sparse = hole >= 0 && static_cast<uint64_t>(hole) < info.stx_size;
    close(fd);
    return facts;
}

bool SetAttributeBits(const char* path, uint32_t bits) {
    if (bits == 0) {
        // An attribute that is missing or unsupported is already cleared, so only the file's
        // existence is left to check.
        if (removexattr(path, kAttributeName) == 0 || errno == ENODATA || IsUnsupported(errno)) {
            struct stat info;
            return stat(path, &info) == 0;
        }
        return false;
    }
    char text[16];
    // The largest value, 4294967295, has ten digits, so the conversion always fits and its error
    // needs no check.
    const auto result = std::to_chars(text, text + sizeof text, bits);
    return setxattr(path, kAttributeName, text, static_cast<size_t>(result.ptr - text), 0) == 0;
}

int RenameWithoutReplacing(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    // Some file systems lack the flag: check, then rename. EINVAL may also mean a bad target,
    // which the plain rename reports again.
    struct stat info;
    // lstat also finds a symbolic link whose target is missing, which rename would replace.
    if (lstat(to, &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from, to);
}

bool GetDescriptorPath(int fd, std::string& path) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            return false;
        }
        // readlink cuts a long path without an error, so a completely filled buffer may hold only
        // part of it: 256 bytes read into 256 are read again into 512.
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            path = std::move(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool IsPlainFileName(std::string_view name) {
    // The length 3 is given because a view made from the bare literal would end before the NUL.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace platform
