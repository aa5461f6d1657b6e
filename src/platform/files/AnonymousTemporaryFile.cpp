/*
 * Provides scratch storage that is written and read at explicit offsets and leaves no name behind
 * in the temporary folder. Open has to succeed before data can be written or read, and calling it
 * again drops the earlier file. A caller that consumes the data from front to back can call
 * Discard as it goes to return disk space early.
 */
#include "platform/files/AnonymousTemporaryFile.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

// Freed room is given back in steps of this many bytes, a whole number of any file system's
// blocks.
constexpr std::uint64_t kDiscardStep = 1024 * 1024;

// A file system without O_TMPFILE refuses it with one of these.
bool LacksUnnamedFiles(int error) {
    // Other errors, such as a full disk or a denied folder, do not lead to the fallback and make
    // Open fail.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

int OpenNamedAndRemove(const std::string& folder) {
    std::string pattern = folder + "/frelk-XXXXXX";
    // mkostemp replaces the X characters in place, so pattern then holds the real name for unlink.
    // The open descriptor keeps the file usable after its name is gone.
    const int made = mkostemp(pattern.data(), O_CLOEXEC);
    if (made >= 0) {
        unlink(pattern.c_str());
    }
    return made;
}

}  // namespace

std::string TemporaryFolder() {
    const char* configured = std::getenv("TMPDIR");
    return configured != nullptr && *configured != '\0' ? configured : "/tmp";
}

std::uint64_t TemporaryFolderFreeSpace() {
    struct statvfs space {};
    if (statvfs(TemporaryFolder().c_str(), &space) != 0) {
        return 0;
    }
    // Widened before multiplying so the product is formed in 64 bits: 1000 free blocks of 4096
    // bytes give 4096000.
    return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
}

AnonymousTemporaryFile::~AnonymousTemporaryFile() {
    Close();
}

bool AnonymousTemporaryFile::Open() {
    Close();
    const std::string folder = TemporaryFolder();
    // With O_TMPFILE, O_EXCL means that the file cannot be given a name later through linkat.
    descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0 && LacksUnnamedFiles(errno)) {
        descriptor = OpenNamedAndRemove(folder);
    }
    return descriptor >= 0;
}

bool AnonymousTemporaryFile::WriteAt(std::uint64_t offset, const char* bytes, std::size_t size) {
    while (size > 0) {
        // pwrite may take only part of the bytes; the loop then goes on with the rest at the
        // advanced offset.
        const ssize_t written = pwrite(descriptor, bytes, size, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

ssize_t AnonymousTemporaryFile::ReadAt(std::uint64_t offset, char* bytes, std::size_t size) {
    for (;;) {
        const ssize_t read = pread(descriptor, bytes, size, static_cast<off_t>(offset));
        if (read >= 0 || errno != EINTR) {
            return read;
        }
    }
}

void AnonymousTemporaryFile::Discard(std::uint64_t before) {
    // Rounds down so that bytes still needed are never freed: with before at 2.5 MiB the end is 2
    // MiB, and if 1 MiB was discarded already, only the second MiB is punched out.
    const std::uint64_t end = before / kDiscardStep * kDiscardStep;
    if (descriptor < 0 || end <= discarded) {
        return;
    }
    // Where holes cannot be punched the room comes back when the file is closed.
    fallocate(descriptor, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(discarded),
              static_cast<off_t>(end - discarded));
    // Moves on even when the call failed, so the same range is not tried again.
    discarded = end;
}

void AnonymousTemporaryFile::Close() {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
    // A file opened next starts with nothing given back; a stale offset would make Discard skip
    // its first part.
    discarded = 0;
}

}  // namespace platform
