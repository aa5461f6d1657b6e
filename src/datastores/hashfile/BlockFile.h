#pragma once

#include <cstdint>

#include "datastores/hashfile/HashFileJournal.h"
#include "foundation/TextString.h"

// How a hash file is opened.
enum HashFileMode : int {
    kTemporaryMode = 0,  // created or truncated at first use, removed at close
    kNewMode = 1,        // created or truncated at first use
    kOldMode = 2,        // an existing file, read and written
    kReadOnlyMode = 3,   // an existing file, only read
};

// The file under a hash file: 8192-byte blocks behind an 8-byte header (a magic number and the
// length in use). Block A of the logical space lies at file offset A + 8. The file is locked
// against this system's other openers: exclusively while it may be written, shared while it
// is only read. Errors are thrown as HashFileException.
//
// A file that is kept (new or old) is written under a rollback journal: what was written since
// the last Sync is undone when the writer ends without one, so the file always opens as its
// last Sync left it.
class BlockFile {
public:
    static constexpr uint32_t kBlockSize = 8192;
    static constexpr uint32_t kMagic = 0x2CEECD7D;
    static constexpr uint32_t kHeaderSize = 8;

    BlockFile(const TextString& name, int mode, uint32_t* transfers);
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;
    ~BlockFile();

    // Opens the file unless it is open.
    void Open();
    // Throws when the name is that of something no file of rows can be kept in (a FIFO, a
    // socket, a directory, a device), before a file or a journal beside it is opened.
    void RefuseUnfitName() const;
    // A block beyond the length in use reads as zero bytes.
    void ReadBlock(uint32_t address, uint8_t* data);
    void WriteBlock(uint32_t address, const uint8_t* data);
    // Commits what was written since the last Sync: rewrites the header, has the system write
    // the file to disk and drops the journal. Does nothing when nothing was written.
    void Sync();
    // Closes the file; a temporary file is removed.
    void Close();

    int GetMode() const { return mode; }
    const TextString& GetName() const { return name; }
    // The bytes the file holds on disk (0 before it is opened).
    uint64_t GetFileSize() const;

private:
    [[noreturn]] void ThrowSystemError() const;
    void LockFile();
    void WriteHeader();
    void ReadHeader();
    bool IsJournaled() const { return mode == kNewMode || mode == kOldMode; }
    // A read-only opener finishes the rollback of a writer that ended without its Sync, when
    // no other writer holds the file.
    void RollBackForReader();

    TextString name;
    int mode;
    int fd = -1;
    uint64_t physicalLength = kHeaderSize;
    uint32_t* transfers;
    HashFileJournal journal;
    bool uncommitted = false;
};
