/*
 * Keeps a queue of byte records in one file that several processes may share: records are added at
 * the end, and read and removed at the front or removed by pattern. Each operation opens its own
 * Session, which locks the file, checks its header and closes it again, so no lock or header is
 * carried from one call to the next. Appending and emptying work in place, while dropping only
 * some records replaces the whole file. ReadFirst leaves its record in the file and Accept removes
 * it, so a reader calls them in that order. Failures are thrown as CacheFileException.
 */
#include "datastores/cache/CacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "datastores/cache/CacheFileException.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NamedFileOpen.h"
#include "platform/files/NamedPath.h"
#include "platform/files/ReplaceFileContents.h"
#include "platform/tasking/WaitObject.h"

namespace {

// The 19 characters and their terminating zero fill the 20 bytes exactly, which puts the first
// offset at 20. The zero is written and compared too.
constexpr char kLabel[20] = "CACHE_FILE_001.0000";
// Three letters and a zero make 4 bytes, so a record's time starts at 4, followed by its second
// number at 8 and its data length at 12.
constexpr char kRecordTag[4] = "CFR";
constexpr int kFirstOffsetAt = 20;
constexpr int kEndOffsetAt = 24;
constexpr int kCountAt = 28;
// Header bytes that a record update rewrites: everything but the reserved word.
constexpr int kUpdatedHeaderBytes = 32;

// How long an operation waits for another process to release the file.
constexpr auto kLockWait = std::chrono::seconds(15);
// With a limit of 15 seconds this allows at most about 1500 tries.
constexpr uint32_t kLockPollMilliseconds = 10;

// Puts the number together byte by byte, lowest first, so the file reads the same on any machine.
// The bytes 2C 01 00 00 give 0x012C, which is 300. The shifts are done unsigned because the top
// byte may reach the sign bit.
int32_t ReadInt(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 |
                                static_cast<uint32_t>(b[3]) << 24);
}

void WriteInt(char* bytes, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

// An empty file has its first and end offsets both just behind the header. The memset also zeroes
// the reserved word.
void FreshHeader(char* header) {
    std::memset(header, 0, CacheFile::kHeaderSize);
    std::memcpy(header, kLabel, sizeof kLabel);
    WriteInt(header + kFirstOffsetAt, CacheFile::kHeaderSize);
    WriteInt(header + kEndOffsetAt, CacheFile::kHeaderSize);
    WriteInt(header + kCountAt, 0);
}

// Loops because pread may deliver fewer bytes than asked for or be interrupted by a signal.
// Reaching the end of the file before count bytes are read is a failure, so true means the buffer
// is full.
bool ReadAt(int fd, char* buffer, int64_t count, int64_t offset) {
    while (count > 0) {
        const ssize_t done = ::pread(fd, buffer, static_cast<size_t>(count), offset);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        buffer += done;
        count -= done;
        offset += done;
    }
    return true;
}

bool WriteAt(int fd, const char* bytes, int64_t count, int64_t offset) {
    while (count > 0) {
        const ssize_t done = ::pwrite(fd, bytes, static_cast<size_t>(count), offset);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        bytes += done;
        count -= done;
        offset += done;
    }
    return true;
}

// Builds a record in memory in the layout that Session::Append writes and ReadRecord expects; the
// three must change together.
void AppendRecord(std::string& out, const TextString& data, int32_t time, int32_t secondNumber) {
    char recordHeader[CacheFile::kRecordHeaderSize];
    std::memcpy(recordHeader, kRecordTag, sizeof kRecordTag);
    WriteInt(recordHeader + 4, time);
    WriteInt(recordHeader + 8, secondNumber);
    WriteInt(recordHeader + 12, data.GetLength());
    out.append(recordHeader, sizeof recordHeader);
    out.append(data.GetText(), static_cast<size_t>(data.GetLength()));
}

}  // namespace

// One operation's hold on the file: opened, locked and its header read and checked; closed
// (which releases the lock) when it ends.
class CacheFile::Session {
public:
    Session(const TextString& fileName, platform::WaitObject* stop) : fileName(fileName) {
        OpenLocked(stop);
        try {
            // The destructor does not run for an object whose constructor throws, so the
            // descriptor is closed here. OpenLocked closes its own before it fails.
            ReadHeader();
        } catch (const CacheFileException&) {
            ::close(fd);
            throw;
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() { ::close(fd); }

    [[noreturn]] void Fail(const char* message) const {
        throw CacheFileException(fileName, message);
    }

    int32_t Count() const { return ReadInt(header + kCountAt); }
    int32_t EndOffset() const { return ReadInt(header + kEndOffsetAt); }

    // The record at the offset, which must lie wholly before the end offset.
    void ReadRecord(int64_t offset, TextString& data, int32_t& time, int32_t& secondNumber) const {
        char recordHeader[kRecordHeaderSize];
        if (!ReadAt(fd, recordHeader, kRecordHeaderSize, offset) ||
            std::memcmp(recordHeader, kRecordTag, sizeof kRecordTag) != 0) {
            Fail("Cannot read first record header");
        }
        time = ReadInt(recordHeader + 4);
        secondNumber = ReadInt(recordHeader + 8);
        const int32_t length = ReadInt(recordHeader + 12);
        // The offset is 64 bits wide, so the subtraction cannot overflow. When fewer bytes than a
        // record header remain, the room is negative and even length 0 is refused. The check comes
        // before SetLength, so a damaged length never sets the size of the buffer.
        if (length < 0 || length > EndOffset() - offset - kRecordHeaderSize) {
            Fail("Cannot read first record header");
        }
        data.SetLength(length, false);
        if (length > 0 && !ReadAt(fd, data.GetBuffer(), length, offset + kRecordHeaderSize)) {
            Fail("Cannot read first record data");
        }
    }

    void Append(const char* data, int32_t length, int32_t time, int32_t secondNumber) {
        const int32_t end = EndOffset();
        // Offsets are stored as 32-bit numbers, so the sum is formed in 64 bits and the record
        // refused before anything is written.
        if (int64_t{end} + kRecordHeaderSize + length > INT32_MAX) {
            Fail("Cannot position file to write next record");
        }
        char recordHeader[kRecordHeaderSize];
        std::memcpy(recordHeader, kRecordTag, sizeof kRecordTag);
        WriteInt(recordHeader + 4, time);
        WriteInt(recordHeader + 8, secondNumber);
        WriteInt(recordHeader + 12, length);
        if (!WriteAt(fd, recordHeader, kRecordHeaderSize, end)) {
            Fail("Cannot write next record header to file");
        }
        if (length > 0 && !WriteAt(fd, data, length, int64_t{end} + kRecordHeaderSize)) {
            Fail("Cannot write next record data to file");
        }
        // The header is written last. If an earlier write fails, the file's end offset and count
        // still describe the old records, and the next append overwrites the partial one.
        WriteInt(header + kEndOffsetAt, end + kRecordHeaderSize + length);
        WriteInt(header + kCountAt, Count() + 1);
        if (!WriteAt(fd, header, kUpdatedHeaderBytes, 0)) {
            Fail("Cannot update header in file");
        }
    }

    // Makes the file an empty cache file in place: the header first, so that a failure to cut
    // the file leaves only meaningless bytes after the end offset.
    void MakeEmpty() {
        FreshHeader(header);
        if (!WriteAt(fd, header, kHeaderSize, 0)) {
            Fail("Cannot write header to file");
        }
        if (::ftruncate(fd, kHeaderSize) != 0) {
            Fail("Cannot remove records from file");
        }
    }

    // Replaces the file by one holding the given records (their bytes as they follow each other
    // in the file), so that the old file stays whole until the new one is complete.
    void Replace(std::string_view records, int32_t count) {
        char newHeader[kHeaderSize];
        std::memcpy(newHeader, header, kHeaderSize);
        WriteInt(newHeader + kEndOffsetAt, kHeaderSize + static_cast<int32_t>(records.size()));
        WriteInt(newHeader + kCountAt, count);
        std::string contents(newHeader, kHeaderSize);
        contents.append(records);
        if (!platform::ReplaceFileContents(fileName.GetText(), contents)) {
            Fail("Cannot remove records from file");
        }
        std::memcpy(header, newHeader, kHeaderSize);
    }

    // The bytes from the offset to the end offset.
    std::string ReadRange(int64_t offset) const {
        std::string bytes(static_cast<size_t>(EndOffset() - offset), '\0');
        if (!bytes.empty() &&
            !ReadAt(fd, bytes.data(), static_cast<int64_t>(bytes.size()), offset)) {
            Fail("Cannot read remaining records for accept processing");
        }
        return bytes;
    }

private:
    // Opens the file and locks it. A process that replaced the file while this one waited for
    // the lock leaves this one holding the old file; it then opens the new one.
    void OpenLocked(platform::WaitObject* stop) {
        // One deadline covers both waiting for the lock and reopening after a replacement, so
        // repeated replacements cannot extend the wait.
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        const std::string path = fileName.GetText();
        if (const char* refusal =
                platform::RefusedPathText(path, platform::NamedPathUse::WriteFile)) {
            Fail(refusal);
        }
        for (;;) {
            // O_CREAT makes a missing file, even for an operation that only reads; ReadHeader then
            // gives the empty file its header.
            fd = platform::OpenNamedFile(path.c_str(), O_RDWR | O_CREAT);
            if (fd < 0) {
                Fail("Cannot open file");
            }
            // Tries and pauses instead of blocking, so that the stop object can end the wait
            // early. A stop and a timeout both give the same message.
            while (!platform::TryLockFile(fd, true)) {
                if (std::chrono::steady_clock::now() >= deadline ||
                    !platform::PauseUnlessStopped(kLockPollMilliseconds, stop)) {
                    ::close(fd);
                    Fail("Cannot lock file");
                }
            }
            struct stat opened;
            struct stat named;
            // Equal inode and device numbers prove that the path still names the locked file. The
            // size is taken under the lock, so it includes what the previous holder appended.
            if (::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
                opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
                fileSize = opened.st_size;
                return;
            }
            ::close(fd);
            if (std::chrono::steady_clock::now() >= deadline) {
                Fail("Cannot open file");
            }
        }
    }

    void ReadHeader() {
        if (fileSize == 0) {
            FreshHeader(header);
            if (!WriteAt(fd, header, kHeaderSize, 0)) {
                Fail("Cannot write header to file");
            }
            return;
        }
        if (!ReadAt(fd, header, kHeaderSize, 0) ||
            std::memcmp(header, kLabel, sizeof kLabel) != 0) {
            Fail("File does not have cache file format");
        }
        // The room after the header, negative for an end offset within it, must hold the
        // headers of all the records counted.
        const int32_t end = EndOffset();
        // A negative room fails even with a count of 0. A count of 3 needs room for at least three
        // record headers, which also bounds the loop in RemoveMatching by the file's real size.
        if (ReadInt(header + kFirstOffsetAt) != kHeaderSize || end > fileSize || Count() < 0 ||
            int64_t{Count()} * kRecordHeaderSize > int64_t{end} - kHeaderSize) {
            Fail("File does not have cache file format");
        }
    }

    const TextString& fileName;
    int fd = -1;
    int64_t fileSize = 0;
    // The header as read or last written; Count and EndOffset answer from it, which holds while
    // the lock keeps other processes from changing the file.
    char header[kHeaderSize];
};

// Null data or a negative length still adds a record, one with no data. The temporary Session
// lives until the end of its statement, so the lock covers the whole append.
void CacheFile::Put(const char* data, int32_t length, int32_t time, int32_t secondNumber) {
    if (data == nullptr || length < 0) {
        length = 0;
    }
    Session(fileName, stop).Append(data, length, time, secondNumber);
}

// The results are cleared before the file is opened, so they hold no old values when the queue is
// empty or opening fails.
bool CacheFile::ReadFirst(TextString& data, int32_t& time, int32_t& secondNumber) {
    data.Clear();
    time = 0;
    secondNumber = 0;
    Session session(fileName, stop);
    if (session.Count() <= 0) {
        return false;
    }
    session.ReadRecord(kHeaderSize, data, time, secondNumber);
    return true;
}

void CacheFile::Accept() {
    Session session(fileName, stop);
    const int32_t count = session.Count();
    if (count < 1) {
        return;
    }
    // With nothing left to keep, the file is emptied in place instead of being replaced.
    if (count == 1) {
        session.MakeEmpty();
        return;
    }
    TextString first;
    int32_t time = 0;
    int32_t secondNumber = 0;
    // The first record is read only to check it and learn its length, which tells where the second
    // one starts.
    session.ReadRecord(kHeaderSize, first, time, secondNumber);
    const std::string rest =
        session.ReadRange(int64_t{kHeaderSize} + kRecordHeaderSize + first.GetLength());
    session.Replace(rest, count - 1);
}

void CacheFile::Clear() {
    Session(fileName, stop).MakeEmpty();
}

int32_t CacheFile::Count() {
    return Session(fileName, stop).Count();
}

// Reads the records in order and collects those that do not match, writing only after the last was
// read, so a damaged record throws with the file unchanged. Returns how many were removed.
int32_t CacheFile::RemoveMatching(const TextString& pattern) {
    TextString upperPattern(pattern);
    upperPattern.MakeUpper();
    Session session(fileName, stop);
    const int32_t count = session.Count();
    std::string kept;
    int32_t keptCount = 0;
    int64_t offset = kHeaderSize;
    TextString data;
    TextString text;
    for (int32_t n = 0; n < count; ++n) {
        int32_t time = 0;
        int32_t secondNumber = 0;
        session.ReadRecord(offset, data, time, secondNumber);
        const int64_t recordSize = kRecordHeaderSize + data.GetLength();
        // Only this copy is upper-cased for the comparison; a kept record is stored from data with
        // its own bytes, time and second number.
        text.Assign(data.GetText());
        text.MakeUpper();
        if (!text.MatchWildcard(upperPattern.GetText(), true)) {
            AppendRecord(kept, data, time, secondNumber);
            ++keptCount;
        }
        offset += recordSize;
    }
    const int32_t removed = count - keptCount;
    // When nothing matched, the file is not rewritten.
    if (removed == 0) {
        return 0;
    }
    if (keptCount == 0) {
        session.MakeEmpty();
    } else {
        session.Replace(kept, keptCount);
    }
    return removed;
}
