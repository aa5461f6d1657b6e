// The members of ExternalFile that read and write the file's contents.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ExternalFile.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NamedFileOpen.h"
#include "platform/files/ReplaceFileContents.h"
#include "platform/files/WriteAll.h"
#include "platform/tasking/ThreadStop.h"
#include "platform/tasking/WaitObject.h"

namespace {

constexpr int kZeroBlockSize = 2048;
constexpr int kTranslateBlockSize = 20480;
// How often an open looks again when the file it locked was replaced in the meantime.
constexpr int kReplacedFileReopens = 8;

// EACCES is also what TryOpenLocked sets for a read-only file, so opening such a file for writing
// with retries goes through all the pauses before it fails.
bool IsRetryable(int error) {
    return error == EACCES || error == EWOULDBLOCK;
}

// Device and inode number together identify a file, whatever its name. If the name is gone by now,
// stat fails and the answer is false, which makes the caller open again.
bool IsSameFile(int fd, const char* path) {
    struct stat opened;
    struct stat named;
    return fstat(fd, &opened) == 0 && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// A file without any write bit carries the read-only attribute, which holds for everyone.
bool IsReadOnly(const struct stat& info) {
    // Mode 0444 counts as read-only and 0644 does not. The bits are tested here because the system
    // lets a privileged user write to a 0444 file regardless. Devices and FIFOs are exempt.
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Opens and locks once; -1 with errno set on failure. A directory is refused. The program's own
// output never waits and refuses what is no place for it, with why in refusal; any other open
// waits for a FIFO's peer only until the thread's stop.
int TryOpenLocked(const char* path, int flags, bool lock, bool exclusive, bool truncate,
                  bool ownOutput, std::string& refusal) {
    for (int reopen = 0;; ++reopen) {
        const int fd = ownOutput ? platform::OpenOwnOutputFile(path, flags, refusal)
                                 : platform::OpenNamedFile(path, flags);
        if (fd < 0) {
            return -1;
        }
        struct stat info;
        // The first failing check stores its error here, and errno is set from it after the close
        // below, which could overwrite errno.
        int error = 0;
        if (fstat(fd, &info) != 0) {
            error = errno;
        } else if (S_ISDIR(info.st_mode)) {
            // Opening a directory for reading succeeds on POSIX systems, so it has to be
            // recognised here.
            error = EISDIR;
        } else if ((flags & O_ACCMODE) != O_RDONLY && IsReadOnly(info)) {
            error = EACCES;
        } else if (lock && !platform::TryLockFile(fd, exclusive)) {
            error = errno;
        }
        if (error == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1) {
            // Written in place when replaced: a kill may have left the copy unfinished.
            platform::FinishInterruptedReplacements(path);
        }
        // The counter runs from 0 to 8, so there are at most nine opens; the ninth descriptor is
        // kept even if the name points elsewhere again. Without a lock the comparison is skipped.
        if (error == 0 && lock && !IsSameFile(fd, path) && reopen < kReplacedFileReopens) {
            // The file was replaced (a trim writes a new one) between the open and the lock:
            // writing now would go into the old file that nobody sees any more.
            close(fd);
            continue;
        }
        // A device or a FIFO refuses to be cut; it is written as it is.
        if (error == 0 && truncate && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
            error = errno;
        }
        if (error != 0) {
            close(fd);
            errno = error;
            return -1;
        }
        return fd;
    }
}

// Reads up to count bytes at an offset; the number read, or -1 with errno set.
int64_t ReadAt(int fd, char* buffer, int64_t count, int64_t offset) {
    int64_t done = 0;
    while (done < count) {
        // pread takes its own offset and leaves the descriptor's file position alone. A short read
        // is continued, so a result below count means that the file ended.
        const ssize_t n =
            pread(fd, buffer + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

// The counterpart of ReadAt: it continues after short writes and interruptions and leaves the file
// position alone. On false, errno tells why, and part of the bytes may already be in the file.
bool WriteAllAt(int fd, const char* bytes, int64_t count, int64_t offset) {
    while (count > 0) {
        const ssize_t n = pwrite(fd, bytes, static_cast<size_t>(count), offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        bytes += n;
        count -= n;
        offset += n;
    }
    return true;
}

// A descriptor that closes itself; errno survives the close.
class ScopedFd {
public:
    // Takes ownership of the descriptor. A negative value is allowed and means that there is
    // nothing to close, so the result of a failed open can be passed in directly.
    explicit ScopedFd(int fd) : fd(fd) {}
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    ~ScopedFd() {
        if (fd >= 0) {
            const int saved = errno;
            close(fd);
            errno = saved;
        }
    }
    int Get() const { return fd; }
    // Closes now and reports the result (errors of delayed writes show here).
    bool Close() {
        const int result = close(fd);
        // Forgotten even when close reports an error, so the destructor does not close the number
        // a second time; another thread may have been given it for a new file by then.
        fd = -1;
        return result == 0;
    }

private:
    int fd;
};

}  // namespace

// Used when textFile is reset or destroyed. The result of fclose is dropped, so an error in
// writing the last buffered bytes goes unnoticed on this path; FinishText reports it.
void ExternalFile::FileCloser::operator()(std::FILE* file) const {
    std::fclose(file);
}

// Returns a descriptor that the caller owns, or throws; a negative number does not come back. With
// retry there are kOpenRetries pauses at most, hence one more attempt than that, and errors other
// than the retryable ones end the loop at once.
int ExternalFile::OpenLocked(const char* path, int flags, ShareLock lock, bool truncate, bool retry,
                             bool refuseExisting, bool ownOutput) {
    const std::string systemPath = SystemPath(path);
    std::string refusal;
    for (int attemptsLeft = retry ? kOpenRetries : 0;; --attemptsLeft) {
        // Looked up again before each attempt, because the file may have been created during the
        // pause.
        if (refuseExisting && FileExists(path)) {
            ThrowError(path, "Cannot open file for output. File already exists.");
        }
        const int fd = TryOpenLocked(systemPath.c_str(), flags, lock != ShareLock::None,
                                     lock == ShareLock::Exclusive, truncate, ownOutput, refusal);
        if (fd >= 0) {
            return fd;
        }
        if (!IsRetryable(errno) || attemptsLeft <= 0) {
            // The reason given by the open for own output goes before the text for errno, as it
            // says more about why the name was refused.
            if (!refusal.empty()) {
                ThrowError(path, refusal.c_str());
            }
            ThrowSystemError(path);
        }
        // The pause ends with the run that the thread works for.
        if (!platform::PauseUnlessStopped(static_cast<uint32_t>(retryDelay.count()),
                                          platform::ThreadStop())) {
            errno = EINTR;
            ThrowSystemError(path);
        }
    }
}

// ---- Text file ----

void ExternalFile::Open(bool input, bool replace, bool append, bool retry) {
    OpenText(input, replace, append, retry, false);
}

void ExternalFile::OpenOwnOutput(bool retry) {
    // Replace is set although the file is appended to: without it, OpenText would refuse a file
    // that already exists.
    OpenText(false, true, true, retry, true);
}

void ExternalFile::OpenText(bool input, bool replace, bool append, bool retry, bool ownOutput) {
    // Whatever this object had open is closed first, so its own earlier lock cannot stand in the
    // way of the new one. Line count and pushed-back text belong to the old file and are reset
    // with it.
    CloseText();
    CloseBinary();
    lineCount = 0;
    pushedBackPending = false;
    TextString path;
    BuildFullName(path);
    if (!input) {
        RequireNamedPath(path, platform::NamedPathUse::WriteFile);
    }
    const int flags = input ? O_RDONLY : O_WRONLY | O_CREAT | (append ? O_APPEND : 0);
    const int fd = OpenLocked(path, flags, input ? ShareLock::Shared : ShareLock::Exclusive,
                              !input && !append, retry, !input && !replace, ownOutput);
    struct stat info {};
    // The stream is made only after fstat succeeded, because textIsRegularFile is taken from info
    // below. If either step fails, no stream owns the descriptor, so it is closed here with errno
    // kept for the message.
    std::FILE* file =
        fstat(fd, &info) == 0 ? platform::OpenDescriptorStream(fd, input ? "r" : "w") : nullptr;
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
        ThrowSystemError(path);
    }
    textFile.reset(file);
    textIsRegularFile = S_ISREG(info.st_mode);
}

void ExternalFile::CloseText() {
    textFile.reset();
}

void ExternalFile::FinishText() {
    RequireTextFile();
    // Released before anything can fail, so the object counts as closed even when this method
    // throws, and the stream is not closed twice.
    std::FILE* file = textFile.release();
    const bool flushed = std::fflush(file) == 0;
    // Kept because fclose runs after a failed flush too and may change errno; the flush error is
    // the one reported.
    const int flushError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!flushed) {
        errno = flushError;
        ThrowSystemError();
    }
    if (!closed) {
        ThrowSystemError();
    }
}

void ExternalFile::RequireTextFile() {
    if (!textFile) {
        TextString path;
        BuildFullName(path);
        ThrowError(path, "File not open");
    }
}

void ExternalFile::WriteLine(const char* text) {
    RequireTextFile();
    // A null text writes an empty line. The bytes may stay in the stream's buffer, so a full disk
    // can show up at a later line or in FinishText instead of here.
    const char* bytes = text != nullptr ? text : "";
    const size_t length = std::strlen(bytes);
    if (std::fwrite(bytes, 1, length, textFile.get()) != length ||
        std::fputc('\n', textFile.get()) == EOF) {
        ThrowSystemError();
    }
    ++lineCount;
}

bool ExternalFile::ReadPhysicalLine(TextString& out) {
    RequireTextFile();
    // Clears the end-of-file mark, so lines that were added since the last read can still be read.
    // It also clears an old error, so that ferror below speaks of this read alone.
    std::clearerr(textFile.get());
    // A device or FIFO has no size that would bound a line, so the smaller of the two limits
    // applies there.
    const int bound =
        textIsRegularFile ? maxLineLength : std::min(maxLineLength, kMaxUnboundedSourceLineLength);
    try {
        if (out.ReadLine(textFile.get(), bound)) {
            return true;
        }
    } catch (const std::length_error&) {
        out.Clear();
        const std::string text = "Line " + std::to_string(lineCount + 1) + " is longer than " +
                                 std::to_string(bound) + " bytes";
        TextString path;
        BuildFullName(path);
        ThrowError(path, text.c_str());
    }
    // A false result from the read can mean the end of the file or a failure; only the failure
    // throws.
    if (std::ferror(textFile.get())) {
        ThrowSystemError();
    }
    out.Clear();
    return false;
}

bool ExternalFile::ReadLine(TextString& out) {
    RequireTextFile();
    // The flag is needed beside the text, because the part after a form feed may be empty and
    // still counts as a line: "ab\f" gives "ab" and then "".
    if (pushedBackPending) {
        pushedBackPending = false;
        out = std::move(pushedBackLine);
        pushedBackLine.Clear();
    } else if (!ReadPhysicalLine(out)) {
        return false;
    }
    ++lineCount;
    if (!keepFormFeeds) {
        // Splits at the first form feed and keeps the rest for the next call, which searches it
        // again: "a\fb\fc" comes out as "a", "b" and "c" and raises lineCount by three. The rest
        // is copied before out is shortened, which would lose it.
        const int formFeed = out.Find('\f');
        if (formFeed >= 0) {
            out.GetFrom(formFeed + 1, pushedBackLine);
            pushedBackPending = true;
            out.SetLength(formFeed, true);
        }
    }
    return true;
}

// Reads straight from the stream: form feeds stay in the line, and a part that ReadLine pushed
// back is not returned here but waits for the next ReadLine.
bool ExternalFile::ReadRawLine(TextString& out) {
    if (!ReadPhysicalLine(out)) {
        return false;
    }
    ++lineCount;
    return true;
}

bool ExternalFile::SkipLine() {
    TextString line;
    return ReadRawLine(line);
}

int ExternalFile::GetTextFileHandle() const {
    return textFile ? fileno(textFile.get()) : 0;
}

// ---- Binary file ----

void ExternalFile::OpenBinary(int mode, bool retry) {
    CloseText();
    CloseBinary();
    bytesTransferred = 0;
    TextString path;
    BuildFullName(path);
    int flags = O_RDONLY;
    ShareLock lock = ShareLock::Exclusive;
    // Create and append both make a missing file, but only create empties an existing one; update
    // needs the file to exist. Any other mode reads and takes a shared lock, so several readers
    // can have the file open together.
    switch (mode) {
        case kBinaryCreate:
        case kBinaryAppend:
            flags = O_WRONLY | O_CREAT;
            break;
        case kBinaryUpdate:
            flags = O_RDWR;
            break;
        default:
            lock = ShareLock::Shared;
            break;
    }
    if (flags != O_RDONLY) {
        RequireNamedPath(path, platform::NamedPathUse::WriteFile);
    }
    binaryFile = OpenLocked(path, flags, lock, mode == kBinaryCreate, retry, false);
    // Seeking to the end yields the length; after that the position returns to the start, except
    // for append, which stays at the end. A FIFO cannot seek and is refused here with the system's
    // error.
    const off_t length = lseek(binaryFile, 0, SEEK_END);
    if (length < 0 || (mode != kBinaryAppend && lseek(binaryFile, 0, SEEK_SET) != 0)) {
        const int error = errno;
        CloseBinary();
        errno = error;
        ThrowSystemError(path);
    }
    binaryLength = length;
}

void ExternalFile::CloseBinary() {
    if (binaryFile >= 0) {
        close(binaryFile);
        binaryFile = -1;
    }
    binaryLength = 0;
}

void ExternalFile::RequireBinaryFile() {
    if (binaryFile < 0) {
        TextString path;
        BuildFullName(path);
        ThrowError(path, "Binary file not open");
    }
}

int ExternalFile::GetBinaryPosition() {
    RequireBinaryFile();
    const off_t position = lseek(binaryFile, 0, SEEK_CUR);
    if (position < 0) {
        ThrowSystemError();
    }
    return ClampToInt(position);
}

int ExternalFile::ReadBinary(void* buffer, int count) {
    const int64_t position = GetBinaryPosition();
    // Asking for the position first also checks that a file is open, even when count is zero. The
    // length compared is the one found at opening plus what this object has written since.
    if (position >= binaryLength || count <= 0) {
        return 0;
    }
    int done = 0;
    while (done < count) {
        const ssize_t n =
            read(binaryFile, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ThrowSystemError();
        }
        // The file ended early: at position 90 of a 100-byte file, a request for 20 bytes returns
        // 10.
        if (n == 0) {
            break;
        }
        done += static_cast<int>(n);
    }
    bytesTransferred += done;
    return done;
}

void ExternalFile::ReadBinaryText(TextString& out, int count) {
    if (count <= 0) {
        // Nothing is read for such a count, but a file that is not open is still an error.
        RequireBinaryFile();
        out.Clear();
        return;
    }
    // Makes room for the full count first, as ReadBinary writes into the buffer directly; the
    // length is then set to the number of bytes that really came.
    out.SetLength(count, false);
    out.SetLength(ReadBinary(out.GetBuffer(), count), true);
}

void ExternalFile::WriteBinary(const void* bytes, int count) {
    // Taken before the write, which moves the position; the new length is worked out from it.
    const int64_t position = GetBinaryPosition();
    if (count <= 0) {
        return;
    }
    if (!platform::WriteAll(binaryFile, std::string_view(static_cast<const char*>(bytes),
                                                         static_cast<size_t>(count)))) {
        ThrowSystemError();
    }
    // With a length of 100, writing 20 bytes at 90 gives 110, while writing them at 10 leaves 100.
    binaryLength = std::max(binaryLength, position + count);
    bytesTransferred += count;
}

void ExternalFile::WriteBinaryText(const TextString& text) {
    if (text.GetLength() > 0) {
        WriteBinary(text.GetText(), text.GetLength());
    }
}

// Seeking past the end lengthens the file with zero bytes, so it needs a file opened for writing.
// A negative offset goes to lseek, which rejects it, and that throws.
void ExternalFile::SeekBinary(int offset) {
    RequireBinaryFile();
    if (binaryLength >= offset) {
        if (lseek(binaryFile, offset, SEEK_SET) < 0) {
            ThrowSystemError();
        }
        return;
    }
    off_t position = lseek(binaryFile, 0, SEEK_END);
    if (position < 0) {
        ThrowSystemError();
    }
    static constexpr std::array<char, kZeroBlockSize> kZeros{};
    while (position < offset) {
        // With the end at 1000 and an offset of 6000, the blocks are 2048, 2048 and 904 bytes. The
        // writes themselves carry the position to the offset, so no further seek follows.
        const int64_t block = std::min<int64_t>(offset - position, kZeroBlockSize);
        if (!platform::WriteAll(binaryFile,
                                std::string_view(kZeros.data(), static_cast<size_t>(block)))) {
            ThrowSystemError();
        }
        position += block;
    }
    binaryLength = offset;
}

void ExternalFile::RewindBinary() {
    SeekBinary(0);
}

int ExternalFile::SeekBinaryToEnd() {
    RequireBinaryFile();
    const off_t end = lseek(binaryFile, 0, SEEK_END);
    if (end < 0) {
        ThrowSystemError();
    }
    return ClampToInt(end);
}

// ---- Whole-file operations ----

void ExternalFile::ReadBytes(TextString& out, int offset, int length) {
    TextString path;
    BuildFullName(path);
    try {
        const ScopedFd file(OpenLocked(path, O_RDONLY, ShareLock::None, false, false, false));
        struct stat info;
        if (fstat(file.Get(), &info) != 0) {
            ThrowSystemError(path);
        }
        // Never more than the file holds, however long the range asked for.
        const int64_t available = static_cast<int64_t>(info.st_size) - offset;
        // A length of zero or less means up to the end. In a 100-byte file, offset 90 with length
        // 20 gives 10 bytes, and offset 120 gives a negative count and an empty text.
        const int64_t count = length > 0 ? std::min<int64_t>(length, available) : available;
        if (count <= 0) {
            out.Clear();
            return;
        }
        if (count > TextString::kMaxLength) {
            errno = EFBIG;
            ThrowSystemError(path);
        }
        out.SetLength(static_cast<int>(count), false);
        const int64_t read = ReadAt(file.Get(), out.GetBuffer(), count, offset);
        if (read < 0) {
            ThrowSystemError(path);
        }
        // The file may have become shorter since fstat, as no lock is taken, so the length follows
        // what was really read.
        out.SetLength(static_cast<int>(read), true);
    } catch (const ExternalFileException&) {
        // The buffer was already sized for the read, so it is emptied before the error goes on;
        // the caller does not see half-filled contents.
        out.Clear();
        throw;
    }
}

void ExternalFile::WriteBytes(const TextString& text, bool append, bool createDirectory) {
    TextString path;
    BuildFullName(path);
    // Checked before the directories are created, so a refused name leaves no new directories
    // behind.
    RequireNamedPath(path, platform::NamedPathUse::WriteFile);
    if (createDirectory) {
        CreateDirectoryPath();
    }
    ScopedFd file(OpenLocked(path, O_WRONLY | O_CREAT | (append ? O_APPEND : 0),
                             ShareLock::Exclusive, !append, false, false));
    const std::string_view bytes(text.GetText(), static_cast<size_t>(text.GetLength()));
    // The close is part of the write, as some file systems report a failed write only then. If
    // WriteAll fails, Close is skipped and the destructor closes the descriptor.
    if (!platform::WriteAll(file.Get(), bytes) || !file.Close()) {
        ThrowSystemError(path);
    }
}

int ExternalFile::TranslateBytes(const char* from, const char* to, bool countOnly) {
    if (from == nullptr || *from == 0) {
        return 0;
    }
    std::array<unsigned char, 256> map;
    // Starts with each byte standing for itself, so bytes not named in from stay as they are.
    for (int i = 0; i < 256; ++i) {
        map[i] = static_cast<unsigned char>(i);
    }
    const size_t toLength = to != nullptr ? std::strlen(to) : 0;
    for (size_t i = 0; from[i] != 0; ++i) {
        // From "abc" and to "xy" turn a into x, b into y and c into a blank; a null to turns all
        // of them into blanks. If a byte occurs twice in from, the later pair wins.
        map[static_cast<unsigned char>(from[i])] =
            i < toLength ? static_cast<unsigned char>(to[i]) : ' ';
    }
    TextString path;
    BuildFullName(path);
    if (!countOnly) {
        RequireNamedPath(path, platform::NamedPathUse::WriteFile);
    }
    const ScopedFd file(
        OpenLocked(path, countOnly ? O_RDONLY : O_RDWR, ShareLock::None, false, false, false));
    std::vector<char> block(kTranslateBlockSize);
    int changed = 0;
    for (int64_t position = 0;;) {
        const int64_t count = ReadAt(file.Get(), block.data(), kTranslateBlockSize, position);
        if (count < 0) {
            ThrowSystemError(path);
        }
        if (count == 0) {
            break;
        }
        int changedInBlock = 0;
        for (int64_t i = 0; i < count; ++i) {
            const auto byte = static_cast<unsigned char>(block[i]);
            // Each byte is looked up once in the finished table, so from "ab" and to "ba" swap the
            // two letters. A byte mapped to itself is not counted.
            if (map[byte] != byte) {
                block[i] = static_cast<char>(map[byte]);
                ++changedInBlock;
            }
        }
        // Written back to the offset it was read from; the file keeps its size, and blocks without
        // a change are not written.
        if (changedInBlock > 0 && !countOnly &&
            !WriteAllAt(file.Get(), block.data(), count, position)) {
            ThrowSystemError(path);
        }
        changed += changedInBlock;
        position += count;
    }
    return changed;
}

void ExternalFile::Truncate(int keep, bool fromEnd, bool wholeLines) {
    TextString path;
    BuildFullName(path);
    RequireNamedPath(path, platform::NamedPathUse::WriteFile);
    // A missing file has nothing to cut; a directory (or a link to one) is no file to cut, and
    // a name whose links lead nowhere is no missing file: both are refused with the system's
    // text.
    struct stat info {};
    if (::stat(SystemPath(path).c_str(), &info) != 0) {
        if (errno != ENOENT) {
            ThrowSystemError(path);
        }
    } else if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        ThrowSystemError(path);
    }
    const int64_t size = static_cast<int64_t>(GetSize64());
    // A negative keep counts as 0 and empties the file. A file that already fits returns below
    // without being rewritten, so its part lines stay even with wholeLines.
    keep = std::max(keep, 0);
    if (keep >= size) {
        return;
    }
    // The lock keeps this system's writers out until the new file is in place; they then
    // open the new one.
    const ScopedFd original(OpenLocked(path, O_RDONLY, ShareLock::Exclusive, false, false, false));
    std::vector<char> kept(static_cast<size_t>(keep));
    // With a size of 1000 and a keep of 300, the end part starts at offset 700; otherwise the
    // first 300 bytes are read.
    const int64_t read = ReadAt(original.Get(), kept.data(), keep, fromEnd ? size - keep : 0);
    if (read < 0) {
        ThrowSystemError(path);
    }
    const char* begin = kept.data();
    const char* end = begin + read;
    if (wholeLines && fromEnd) {
        // Drop the part line at the start.
        const char* lineFeed = std::find(begin, end, '\n');
        // Keeping 5 bytes of "ab\ncd\nef\n" reads "d\nef\n" and leaves "ef\n". The first line goes
        // even if the cut falls exactly on its start, and without any line feed nothing is kept.
        begin = lineFeed < end ? lineFeed + 1 : end;
    } else if (wholeLines) {
        // End before the last line end, the carriage return before it included.
        const char* afterLineFeed =
            std::find(std::make_reverse_iterator(end), std::make_reverse_iterator(begin), '\n')
                .base();
        // The reverse search gives the place after the last line feed, or begin if there is none,
        // which empties the file. "ab\r\ncd" is cut to "ab\r" here and to "ab" below, so the last
        // kept line has no line end.
        end = afterLineFeed > begin ? afterLineFeed - 1 : begin;
        if (end > begin && end[-1] == '\r') {
            --end;
        }
    }
    // Runs while original still holds the lock, which is released when the method returns.
    if (!platform::ReplaceFileContents(SystemPath(path),
                                       std::string_view(begin, static_cast<size_t>(end - begin)))) {
        ThrowSystemError(path);
    }
}

const char* ExternalFile::GetOpenFilePath() {
    // The returned pointer refers to this member, so it is good until the next call or the end of
    // the object. If the path cannot be found, the text stays empty and nothing is thrown here.
    resolvedPath.Clear();
    std::string path;
    bool known = false;
    if (binaryFile >= 0) {
        known = platform::GetDescriptorPath(binaryFile, path);
    } else if (textFile) {
        known = platform::GetDescriptorPath(fileno(textFile.get()), path);
    } else {
        TextString fullName;
        BuildFullName(fullName);
        // Opened only to learn its path: a FIFO's peer is not waited for. A directory (an empty
        // name too, which names the current one) is no file to read.
        const ScopedFd file(
            platform::OpenNamedFile(SystemPath(fullName).c_str(), O_RDONLY | O_NONBLOCK));
        struct stat info;
        known = file.Get() >= 0 && fstat(file.Get(), &info) == 0 && !S_ISDIR(info.st_mode) &&
                platform::GetDescriptorPath(file.Get(), path);
    }
    if (known) {
        resolvedPath.AssignBytes(path.data(), static_cast<int>(path.size()));
    }
    return resolvedPath.GetText();
}
