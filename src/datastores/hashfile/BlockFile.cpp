/*
 * Keeps numbered blocks in one locked file behind a small header, and makes writes to a kept file
 * undoable until Sync. Open takes the lock, then either starts an empty file or rolls back what a
 * journal holds and reads the header; ReadBlock and WriteBlock call it themselves. WriteBlock
 * gives the journal its chance to keep a block before overwriting it, and Sync commits. The
 * methods share physicalLength, the length in use with the header counted: reads beyond it give
 * zeros and writes raise it.
 */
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
#include "platform/files/NamedFileOpen.h"
#include "platform/files/NamedPath.h"

namespace {

// A locked file is asked again for about a second before the open fails.
constexpr int kLockAttempts = 20;
// No pause follows the last attempt, so 20 attempts wait 19 times 50 ms, 950 ms in all.
constexpr auto kLockRetryPause = std::chrono::milliseconds(50);

const char kFileInUse[] =
    "The process cannot access the file because it is being used by another process.";

}  // namespace

BlockFile::BlockFile(const TextString& newName, int newMode, uint32_t* newTransfers)
    : name(newName), mode(newMode), transfers(newTransfers), journal(newName) {}

BlockFile::~BlockFile() {
    if (fd >= 0) {
        ::close(fd);
    }
}

void BlockFile::ThrowSystemError() const {
    throw HashFileException::FromSystemError(name.GetText());
}

void BlockFile::RefuseUnfitName() const {
    // An empty name passes, as Open makes up a file name for it in temporary mode.
    if (name.IsEmpty()) {
        return;
    }
    if (const std::string refusal = platform::SeekableStoreRefusal(name.GetText());
        !refusal.empty()) {
        throw HashFileException(refusal.c_str(), name.GetText());
    }
}

void BlockFile::Open() {
    if (fd >= 0) {
        return;
    }
    if (mode == kTemporaryMode && name.IsEmpty()) {
        const char* directory = std::getenv("TMPDIR");
        std::string pattern = std::string(directory && *directory ? directory : "/tmp");
        pattern += "/tmpXXXXXX";
        // mkstemp puts the name it chose into the pattern itself, which is then kept as the name
        // for messages and for the removal in Close.
        fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            ThrowSystemError();
        }
        name = pattern.c_str();
    } else {
        // A rollback needs a writable descriptor and an exclusive lock, which a reader's own
        // descriptor does not have, so it is done before the file is opened for reading.
        if (mode == kReadOnlyMode && journal.Exists()) {
            RollBackForReader();
        }
        // Old and read-only modes lack O_CREAT, so a missing file fails there instead of being
        // made.
        const int flags = mode == kReadOnlyMode ? O_RDONLY
                          : mode == kOldMode    ? O_RDWR
                                                : O_RDWR | O_CREAT;
        if (const char* refusal =
                platform::RefusedPathText(name.GetView(), platform::NamedPathUse::WriteFile);
            refusal != nullptr && flags != O_RDONLY) {
            throw HashFileException(refusal, name.GetText());
        }
        fd = platform::OpenNamedFile(name.GetText(), flags);
        if (fd < 0) {
            ThrowSystemError();
        }
    }
    LockFile();
    if (mode == kTemporaryMode || mode == kNewMode) {
        // Truncated only once the lock is held, so that no other opener loses its file.
        if (mode == kNewMode) {
            // The old content is given up here, so a journal about it must go before the
            // truncation, or its blocks could be rolled back into the new file.
            journal.Discard();
        }
        if (::ftruncate(fd, 0) != 0) {
            ThrowSystemError();
        }
        physicalLength = kHeaderSize;
        WriteHeader();
    } else {
        uint64_t committedLength = 0;
        // The rollback answers with the length of the last commit; the header is rewritten to
        // match it before ReadHeader reads it.
        if (mode == kOldMode && journal.RollBack(fd, committedLength)) {
            physicalLength = committedLength;
            WriteHeader();
        }
        ReadHeader();
    }
    journal.Commit(physicalLength);
}

void BlockFile::RollBackForReader() {
    const int writer = platform::OpenNamedFile(name.GetText(), O_RDWR);
    if (writer < 0) {
        return;
    }
    uint64_t committedLength = 0;
    try {
        // The exclusive lock comes first, so the journal of a writer still at work is not rolled
        // back under it.
        if (platform::TryLockFile(writer, true) && journal.RollBack(writer, committedLength)) {
            uint8_t header[kHeaderSize];
            PutLe32(header, kMagic);
            // Built by hand, because WriteHeader works on fd and physicalLength, which are not set
            // up yet at this point.
            PutLe32(header + 4, static_cast<uint32_t>(committedLength));
            if (::pwrite(writer, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
                ThrowSystemError();
            }
        }
    } catch (const HashFileException&) {
        ::close(writer);
        throw;
    }
    ::close(writer);
}

void BlockFile::LockFile() {
    for (int attempt = 1;; ++attempt) {
        if (platform::TryLockFile(fd, mode != kReadOnlyMode)) {
            return;
        }
        // Only a lock held elsewhere is worth waiting for; any other error ends the attempts at
        // once.
        if (errno != EWOULDBLOCK || attempt == kLockAttempts) {
            const bool inUse = errno == EWOULDBLOCK;
            ::close(fd);
            // Open returns early while fd is set, so it is reset for a later call to start afresh.
            fd = -1;
            if (inUse) {
                throw HashFileException(kFileInUse, name.GetText());
            }
            ThrowSystemError();
        }
        std::this_thread::sleep_for(kLockRetryPause);
    }
}

void BlockFile::ReadHeader() {
    uint8_t header[kHeaderSize];
    const ssize_t got = ::pread(fd, header, sizeof header, 0);
    if (got < 0) {
        ThrowSystemError();
    }
    // A file shorter than a header, such as an empty one, counts as new when it may be written and
    // gets its header here; a reader cannot write one and refuses the file.
    if (got < static_cast<ssize_t>(kHeaderSize)) {
        if (mode == kReadOnlyMode) {
            throw HashFileException("Illegal file format", name.GetText());
        }
        physicalLength = kHeaderSize;
        WriteHeader();
        return;
    }
    if (GetLe32(header) != kMagic) {
        throw HashFileException("Illegal file format", name.GetText());
    }
    physicalLength = GetLe32(header + 4);
}

void BlockFile::WriteHeader() {
    uint8_t header[kHeaderSize];
    PutLe32(header, kMagic);
    PutLe32(header + 4, static_cast<uint32_t>(physicalLength));
    if (::pwrite(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
        ThrowSystemError();
    }
}

void BlockFile::ReadBlock(uint32_t address, uint8_t* data) {
    Open();
    const uint64_t position = uint64_t{address} + kHeaderSize;
    std::memset(data, 0, kBlockSize);
    // With one block in use the length is 8 + 8192 = 8200; block 8192 would start at 8200, so it
    // is answered with zeros and not counted as a transfer.
    if (position >= physicalLength) {
        return;
    }
    // A file shorter than its header claims reads as zero bytes past its end.
    size_t done = 0;
    while (done < kBlockSize) {
        const ssize_t got =
            ::pread(fd, data + done, kBlockSize - done, static_cast<off_t>(position + done));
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
    ++*transfers;
}

void BlockFile::WriteBlock(uint32_t address, const uint8_t* data) {
    if (mode == kReadOnlyMode) {
        throw HashFileException("Cannot oupdate read-only file", name.GetText());
    }
    Open();
    const uint64_t position = uint64_t{address} + kHeaderSize;
    if (IsJournaled()) {
        // Must come before the write below, after which the block's old bytes are gone from the
        // file.
        journal.KeepBlock(fd, position);
    }
    // Set before the first byte goes out, so that Sync still has work to do after a write that
    // failed halfway.
    uncommitted = true;
    size_t done = 0;
    while (done < kBlockSize) {
        const ssize_t put =
            ::pwrite(fd, data + done, kBlockSize - done, static_cast<off_t>(position + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            ThrowSystemError();
        }
        done += static_cast<size_t>(put);
    }
    // Writing block 16384 to a fresh file raises the length from 8 to 16384 + 8 + 8192 = 24584.
    // The blocks skipped over read as zeros.
    if (position + kBlockSize > physicalLength) {
        physicalLength = position + kBlockSize;
        WriteHeader();
    }
    ++*transfers;
}

void BlockFile::Sync() {
    if (fd < 0 || !uncommitted || mode == kTemporaryMode) {
        return;
    }
    WriteHeader();
    // The header and blocks must be on disk before the journal is committed; in the other order a
    // crash in between could leave neither the new state nor the means to go back.
    if (::fsync(fd) != 0) {
        ThrowSystemError();
    }
    uncommitted = false;
    journal.Commit(physicalLength);
}

// Commits nothing: writes to a kept file need a Sync before this.
void BlockFile::Close() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
        if (mode == kTemporaryMode) {
            ::unlink(name.GetText());
        }
    }
}

// Asks the system, so the answer can differ from the length in the header; a failed query gives 0
// too.
uint64_t BlockFile::GetFileSize() const {
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        return 0;
    }
    return static_cast<uint64_t>(status.st_size);
}
