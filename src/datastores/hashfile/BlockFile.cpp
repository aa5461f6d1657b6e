#include "datastores/hashfile/BlockFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "datastores/hashfile/HashFileException.h"
#include "foundation/LittleEndian.h"
#include "platform/SystemError.h"
#include "platform/files/FileSystem.h"

namespace {

// A locked file is asked again for about a second before the open fails.
constexpr int kLockAttempts = 20;
constexpr auto kLockRetryPause = std::chrono::milliseconds(50);

const char kFileInUse[] =
    "The process cannot access the file because it is being used by another process.";

}  // namespace

BlockFile::BlockFile(const TextString& name, int mode, uint32_t* transfers)
    : name_(name), mode_(mode), transfers_(transfers) {}

BlockFile::~BlockFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void BlockFile::ThrowSystemError() const {
    std::string text = platform::SystemErrorText(platform::SystemErrorFromErrno(errno));
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') {
            c = ' ';
        }
    }
    TextString message(text.c_str());
    message.Trim();
    throw HashFileException(message.IsEmpty() ? "File access error" : message.GetText(),
                            name_.GetText());
}

void BlockFile::Open() {
    if (fd_ >= 0) {
        return;
    }
    if (mode_ == kTemporaryMode && name_.IsEmpty()) {
        const char* directory = std::getenv("TMPDIR");
        std::string pattern = std::string(directory && *directory ? directory : "/tmp");
        pattern += "/tmpXXXXXX";
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0) {
            ThrowSystemError();
        }
        name_ = pattern.c_str();
    } else {
        const int flags = mode_ == kReadOnlyMode ? O_RDONLY
                          : mode_ == kOldMode    ? O_RDWR
                                                 : O_RDWR | O_CREAT;
        fd_ = ::open(name_.GetText(), flags | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            ThrowSystemError();
        }
    }
    LockFile();
    if (mode_ == kTemporaryMode || mode_ == kNewMode) {
        // Truncated only once the lock is held, so that no other opener loses its file.
        if (::ftruncate(fd_, 0) != 0) {
            ThrowSystemError();
        }
        physicalLength_ = kHeaderSize;
        WriteHeader();
    } else {
        ReadHeader();
    }
}

void BlockFile::LockFile() {
    for (int attempt = 1;; ++attempt) {
        if (platform::TryLockFile(fd_, mode_ != kReadOnlyMode)) {
            return;
        }
        if (errno != EWOULDBLOCK || attempt == kLockAttempts) {
            const bool inUse = errno == EWOULDBLOCK;
            ::close(fd_);
            fd_ = -1;
            if (inUse) {
                throw HashFileException(kFileInUse, name_.GetText());
            }
            ThrowSystemError();
        }
        std::this_thread::sleep_for(kLockRetryPause);
    }
}

void BlockFile::ReadHeader() {
    uint8_t header[kHeaderSize];
    const ssize_t got = ::pread(fd_, header, sizeof header, 0);
    if (got < 0) {
        ThrowSystemError();
    }
    if (got < static_cast<ssize_t>(kHeaderSize)) {
        if (mode_ == kReadOnlyMode) {
            throw HashFileException("Illegal file format", name_.GetText());
        }
        physicalLength_ = kHeaderSize;
        WriteHeader();
        return;
    }
    if (GetLe32(header) != kMagic) {
        throw HashFileException("Illegal file format", name_.GetText());
    }
    physicalLength_ = GetLe32(header + 4);
}

void BlockFile::WriteHeader() {
    uint8_t header[kHeaderSize];
    PutLe32(header, kMagic);
    PutLe32(header + 4, static_cast<uint32_t>(physicalLength_));
    if (::pwrite(fd_, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
        ThrowSystemError();
    }
}

void BlockFile::ReadBlock(uint32_t address, uint8_t* data) {
    Open();
    const uint64_t position = uint64_t{address} + kHeaderSize;
    std::memset(data, 0, kBlockSize);
    if (position >= physicalLength_) {
        return;
    }
    // A file shorter than its header claims reads as zero bytes past its end.
    size_t done = 0;
    while (done < kBlockSize) {
        const ssize_t got = ::pread(fd_, data + done, kBlockSize - done,
                                    static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ThrowSystemError();
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    ++*transfers_;
}

void BlockFile::WriteBlock(uint32_t address, const uint8_t* data) {
    if (mode_ == kReadOnlyMode) {
        throw HashFileException("Cannot oupdate read-only file", name_.GetText());
    }
    Open();
    const uint64_t position = uint64_t{address} + kHeaderSize;
    size_t done = 0;
    while (done < kBlockSize) {
        const ssize_t put = ::pwrite(fd_, data + done, kBlockSize - done,
                                     static_cast<off_t>(position + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            ThrowSystemError();
        }
        done += static_cast<size_t>(put);
    }
    if (position + kBlockSize > physicalLength_) {
        physicalLength_ = position + kBlockSize;
        WriteHeader();
    }
    ++*transfers_;
}

void BlockFile::Sync() {
    if (fd_ < 0 || mode_ == kReadOnlyMode) {
        return;
    }
    WriteHeader();
    if (::fsync(fd_) != 0) {
        ThrowSystemError();
    }
}

void BlockFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        if (mode_ == kTemporaryMode) {
            ::unlink(name_.GetText());
        }
    }
}

uint64_t BlockFile::GetFileSize() const {
    struct stat status;
    if (fd_ < 0 || ::fstat(fd_, &status) != 0) {
        return 0;
    }
    return static_cast<uint64_t>(status.st_size);
}
