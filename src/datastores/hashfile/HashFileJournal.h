#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TextString.h"

// The rollback journal of a hash file, the file's name with "-journal" appended. Before a block
// that the file held at its last commit is overwritten for the first time since, the block's
// committed bytes go to the journal; the commit (a flush that leaves the file consistent)
// removes it. A journal found when the file is opened again belongs to a writer that ended
// between two commits: its blocks are written back and the file cut to its committed length,
// so a process killed in the middle of its work leaves the file as its last flush left it.
//
// A record reaches the journal before its block is overwritten, and the system keeps the order
// of the two writes for every later reader, so a journal record that is cut short belongs to a
// block that was never overwritten.
class HashFileJournal {
public:
    explicit HashFileJournal(const TextString& fileName);
    HashFileJournal(const HashFileJournal&) = delete;
    HashFileJournal& operator=(const HashFileJournal&) = delete;
    ~HashFileJournal();

    // Called before the block at the file position is written: the first write since the
    // last commit starts the journal, and the committed bytes of a block are kept once per
    // commit. Blocks at or past the committed length need nothing kept: the rollback cuts them
    // off.
    void KeepBlock(int fileDescriptor, uint64_t position);
    // The file is consistent at the given length in use (also when it is opened): the journal
    // goes.
    void Commit(uint64_t length);
    bool Exists() const;

    // Writes a journal left by an earlier writer back into the file open for writing; true
    // when there was one. The length in use of that writer's last commit is returned.
    bool RollBack(int fileDescriptor, uint64_t& length);
    // Removes a journal that no longer matters (the file is being emptied).
    void Discard();

private:
    void Begin(uint64_t length);
    void WriteAll(int fileDescriptor, const uint8_t* bytes, size_t count, uint64_t position);

    TextString name;
    int descriptor = -1;
    uint64_t committedLength = 0;
    uint64_t journalEnd = 0;
    std::vector<bool> kept;  // by block number, the blocks kept since the last commit
};
