#include "platform/files/NamedFileOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "platform/files/WriteAll.h"
#include "platform/tasking/DescriptorWait.h"
#include "platform/tasking/ThreadStop.h"
#include "platform/tasking/WaitObject.h"

namespace platform {

namespace {

// How often a writer looks again for a reader of a FIFO: nothing tells a writer that a reader
// has come, as nothing can be waited for before the open succeeds.
constexpr std::uint32_t kReaderLookMilliseconds = 20;

int OpenCloseOnExec(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string CannotOpen(const char* path, int error) {
    return std::string(path) + " cannot be opened: " + std::system_category().message(error);
}

// Closes the descriptor and fails with the error.
int CloseFailing(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

// The descriptor as the caller's flags asked for it: blocking unless they hold O_NONBLOCK.
int AsAsked(int fd, int flags) {
    if ((flags & O_NONBLOCK) != 0) {
        return fd;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        return CloseFailing(fd, errno);
    }
    return fd;
}

bool IsFifo(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISFIFO(info.st_mode);
}

// Waits until a writer of the FIFO open for reading has written or has come and gone (a FIFO
// that never had a writer since the open polls neither readable nor hung up); false when the
// stop (null: none) came first or the wait failed.
bool WaitForWriter(int fd, WaitObject* stop) {
    return WaitForDescriptor(fd, POLLIN, stop);
}

// The open of a FIFO for writing, looked at again until a reader has it open; -1 with EINTR once
// the stop came first.
int OpenFifoForWriting(const char* path, int flags, mode_t mode) {
    for (;;) {
        if (!PauseUnlessStopped(kReaderLookMilliseconds, ThreadStop())) {
            errno = EINTR;
            return -1;
        }
        const int fd = OpenCloseOnExec(path, flags | O_NONBLOCK, mode);
        if (fd >= 0 || errno != ENXIO) {
            return fd;
        }
    }
}

// A stdio stream whose reads and writes go through ReadSome and WriteAll, so that they end with
// the thread's stop; closing it closes the descriptor.
std::FILE* OpenStoppableStream(int fd, const char* mode) {
    static const cookie_io_functions_t kStoppableCalls = {
        [](void* cookie, char* buffer, size_t size) -> ssize_t {
            return ReadSome(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), buffer, size);
        },
        [](void* cookie, const char* bytes, size_t size) -> ssize_t {
            const int descriptor = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
            return WriteAll(descriptor, std::string_view(bytes, size)) ? static_cast<ssize_t>(size)
                                                                       : -1;
        },
        nullptr,
        [](void* cookie) { return ::close(static_cast<int>(reinterpret_cast<intptr_t>(cookie))); },
    };
    return ::fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), mode, kStoppableCalls);
}

// What of the file's kind makes it no place for the program's own output; null when it may be.
const char* RefusedOwnOutputKind(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return " is a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return " is a socket";
    }
    if (S_ISDIR(mode)) {
        return " is a directory";
    }
    return nullptr;
}

}  // namespace

int OpenNamedFile(const char* path, int flags, mode_t mode) {
    const bool waits = (flags & O_NONBLOCK) == 0;
    const int access = flags & O_ACCMODE;
    int fd = OpenCloseOnExec(path, flags | O_NONBLOCK, mode);
    if (fd < 0 && errno == ENXIO && waits && access == O_WRONLY && IsFifo(path)) {
        fd = OpenFifoForWriting(path, flags, mode);
    }
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return CloseFailing(fd, errno);
    }
    if (S_ISFIFO(info.st_mode) && waits) {
        if (access == O_RDWR) {
            return CloseFailing(fd, ESPIPE);
        }
        if (access == O_RDONLY && !WaitForWriter(fd, ThreadStop())) {
            return CloseFailing(fd, EINTR);
        }
        return fd;
    }
    return AsAsked(fd, flags);
}

std::FILE* OpenNamedStream(const char* path, const char* mode) {
    const bool update = std::strchr(mode, '+') != nullptr;
    int flags = 0;
    switch (mode[0]) {
        case 'r':
            flags = update ? O_RDWR : O_RDONLY;
            break;
        case 'w':
            flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            break;
        case 'a':
            flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            break;
        default:
            errno = EINVAL;
            return nullptr;
    }
    const int fd = OpenNamedFile(path, flags);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = OpenDescriptorStream(fd, mode);
    if (stream == nullptr) {
        CloseFailing(fd, errno);
    }
    return stream;
}

std::FILE* OpenDescriptorStream(int fd, const char* mode) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return nullptr;
    }
    // A device may give bytes without end (/dev/zero): its reads end with the stop as a FIFO's.
    const bool waitsBesideStop = S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
    std::FILE* stream = waitsBesideStop ? OpenStoppableStream(fd, mode) : ::fdopen(fd, mode);
    if (stream != nullptr && !S_ISREG(info.st_mode)) {
        std::setvbuf(stream, nullptr, _IOLBF, BUFSIZ);
    }
    return stream;
}

int OpenOwnOutputFile(const char* path, int flags, std::string& refusal) {
    const int fd = OpenCloseOnExec(path, flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        // A FIFO without a reader and a socket refuse the open itself (ENXIO).
        const int error = errno;
        refusal = OwnOutputRefusal(path);
        if (refusal.empty()) {
            refusal = CannotOpen(path, error);
        }
        errno = error;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        refusal = CannotOpen(path, error);
        return CloseFailing(fd, error);
    }
    if (const char* kind = RefusedOwnOutputKind(info.st_mode)) {
        refusal = std::string(path) + kind;
        return CloseFailing(fd, S_ISDIR(info.st_mode) ? EISDIR : ENXIO);
    }
    const int opened = AsAsked(fd, flags);
    const int error = errno;
    refusal = opened < 0 ? CannotOpen(path, error) : std::string();
    errno = error;
    return opened;
}

std::string OwnOutputRefusal(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) {
        return std::string();
    }
    const char* kind = RefusedOwnOutputKind(info.st_mode);
    return kind != nullptr ? std::string(path) + kind : std::string();
}

std::string SeekableStoreRefusal(const char* path) {
    struct stat info {};
    if (::stat(path, &info) == 0 && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))) {
        return std::string(path) + " is a device";
    }
    return OwnOutputRefusal(path);
}

}  // namespace platform
