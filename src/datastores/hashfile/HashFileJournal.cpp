/*
 * Keeps the committed bytes of blocks about to be overwritten, so that an unfinished run of writes
 * can be undone. KeepBlock starts the journal when needed and appends one record per block; Commit
 * drops it and sets the length that later calls measure against; RollBack copies the records back,
 * cuts the file and removes the journal. KeepBlock must run before the block's own write, and
 * after Commit or RollBack has set the committed length, since blocks at or past that length are
 * not saved.
 */
#include "datastores/hashfile/HashFileJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "datastores/hashfile/BlockFile.h"
#include "datastores/hashfile/HashFileException.h"
#include "foundation/LittleEndian.h"
#include "platform/files/NamedFileOpen.h"

namespace {

constexpr uint32_t kJournalMagic = 0x4C4E524A;
constexpr uint64_t kJournalHeaderSize = 16;
// A record is the block's 64-bit file position followed by its bytes.
constexpr uint64_t kRecordSize = 8 + BlockFile::kBlockSize;
// No hash file reaches this length; a journal that claims more is not ours.
constexpr uint64_t kMostLength = uint64_t{1} << 33;

// Reads all the bytes or as many as the file holds; false on a read error.
bool ReadAll(int fileDescriptor, uint8_t* bytes, size_t count, uint64_t position, size_t& got) {
    got = 0;
    while (got < count) {
        const ssize_t read =
            ::pread(fileDescriptor, bytes + got, count - got, static_cast<off_t>(position + got));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return false;
        }
        // End of file is not an error here: got stays below count and the caller decides what that
        // means.
        if (read == 0) {
            break;
        }
        got += static_cast<size_t>(read);
    }
    return true;
}

}  // namespace

HashFileJournal::HashFileJournal(const TextString& fileName) : name(fileName) {
    name.Append("-journal");
}

// Closes the descriptor but leaves the file, so a journal not yet committed is still there for the
// next RollBack.
HashFileJournal::~HashFileJournal() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

void HashFileJournal::WriteAll(int fileDescriptor, const uint8_t* bytes, size_t count,
                               uint64_t position) {
    size_t done = 0;
    while (done < count) {
        const ssize_t put = ::pwrite(fileDescriptor, bytes + done, count - done,
                                     static_cast<off_t>(position + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes counts as a failure too, or the loop might never end.
        if (put <= 0) {
            throw HashFileException::FromSystemError(name.GetText());
        }
        done += static_cast<size_t>(put);
    }
}

void HashFileJournal::Begin(uint64_t length) {
    descriptor = platform::OpenNamedFile(name.GetText(), O_RDWR | O_CREAT | O_TRUNC);
    if (descriptor < 0) {
        throw HashFileException::FromSystemError(name.GetText());
    }
    uint8_t header[kJournalHeaderSize] = {};
    PutLe32(header, kJournalMagic);
    // The low half goes first: a length of 0x100000010 is stored as 0x10 at 8 and 1 at 12.
    PutLe32(header + 8, static_cast<uint32_t>(length));
    PutLe32(header + 12, static_cast<uint32_t>(length >> 32));
    WriteAll(descriptor, header, sizeof header, 0);
    journalEnd = kJournalHeaderSize;
}

void HashFileJournal::KeepBlock(int fileDescriptor, uint64_t position) {
    // Comes before the early return: even a write past the committed length needs a journal, whose
    // header tells RollBack where to cut.
    if (descriptor < 0) {
        Begin(committedLength);
    }
    const uint64_t block = position / BlockFile::kBlockSize;
    if (position >= committedLength || (block < kept.size() && kept[block])) {
        return;
    }
    // Starts as zeros, so a block cut short by the end of the file still fills a whole record;
    // RollBack cuts the padding off again.
    uint8_t record[kRecordSize] = {};
    PutLe32(record, static_cast<uint32_t>(position));
    PutLe32(record + 4, static_cast<uint32_t>(position >> 32));
    size_t got = 0;
    if (!ReadAll(fileDescriptor, record + 8, BlockFile::kBlockSize, position, got)) {
        throw HashFileException::FromSystemError(name.GetText());
    }
    WriteAll(descriptor, record, sizeof record, journalEnd);
    journalEnd += kRecordSize;
    if (block >= kept.size()) {
        kept.resize(block + 1);
    }
    // Marked only once the record is written, so a failed write leaves the block to be kept on the
    // next call.
    kept[block] = true;
}

void HashFileJournal::Commit(uint64_t length) {
    committedLength = length;
    kept.clear();
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
        ::unlink(name.GetText());
    }
}

bool HashFileJournal::RollBack(int fileDescriptor, uint64_t& length) {
    const int journal = platform::OpenNamedFile(name.GetText(), O_RDONLY);
    if (journal < 0) {
        if (errno == ENOENT) {
            return false;
        }
        throw HashFileException::FromSystemError(name.GetText());
    }
    uint8_t header[kJournalHeaderSize] = {};
    size_t got = 0;
    const bool read = ReadAll(journal, header, sizeof header, 0, got);
    const uint64_t savedLength = GetLe32(header + 8) | (uint64_t{GetLe32(header + 12)} << 32);
    if (!read || got < sizeof header || GetLe32(header) != kJournalMagic ||
        savedLength < BlockFile::kHeaderSize || savedLength > kMostLength) {
        // Cut short before its header was whole: nothing was overwritten yet.
        ::close(journal);
        ::unlink(name.GetText());
        return false;
    }
    uint8_t record[kRecordSize];
    for (uint64_t offset = kJournalHeaderSize;; offset += kRecordSize) {
        if (!ReadAll(journal, record, sizeof record, offset, got)) {
            ::close(journal);
            throw HashFileException::FromSystemError(name.GetText());
        }
        if (got < sizeof record) {
            break;
        }
        const uint64_t position = GetLe32(record) | (uint64_t{GetLe32(record + 4)} << 32);
        if (position < savedLength) {
            WriteAll(fileDescriptor, record + 8, BlockFile::kBlockSize, position);
        }
    }
    ::close(journal);
    // The journal goes last: until the restored file is cut and synced, a failure leaves it in
    // place and the whole rollback can be run again.
    if (::ftruncate(fileDescriptor, static_cast<off_t>(savedLength)) != 0 ||
        ::fsync(fileDescriptor) != 0) {
        throw HashFileException::FromSystemError(name.GetText());
    }
    ::unlink(name.GetText());
    length = savedLength;
    committedLength = savedLength;
    return true;
}

bool HashFileJournal::Exists() const {
    return ::access(name.GetText(), F_OK) == 0;
}

void HashFileJournal::Discard() {
    ::unlink(name.GetText());
}
