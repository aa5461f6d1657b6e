#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "foundation/ExternalFile.h"
#include "foundation/TextString.h"

namespace platform {
class FileReplacement;
}

// The block layer of an object file: a 72-byte header followed by 512-byte blocks numbered
// from 1. Every stored item is a chain of blocks of one kind; unused blocks form the free
// list. With a password the header and every block are scrambled.
//
// Every number read from the file is checked before it is used: a block number must lie in
// the file, a chain may not be longer than the file, a data length may not pass its block.
// Failures throw ObjectFileException; failures of the file itself ExternalFileException.
//
// A file opened for creating or updating is written as a platform::FileReplacement of its
// target (an update on a copy of it) and takes the target's place only when Close completes, so
// a failed or killed write leaves the old file as it was.
class ObjectFile {
public:
    static constexpr uint32_t kFixedLabel = 0xCFBAE07C;
    static constexpr int32_t kFormatVersion = 1;
    static constexpr int kHeaderSize = 72;
    static constexpr int kBlockSize = 512;
    static constexpr int kBlockDataSize = 505;

    // Open modes.
    static constexpr int kReadMode = 0;
    static constexpr int kCreateMode = 1;
    static constexpr int kUpdateMode = 2;

    // Block kinds.
    static constexpr uint8_t kFreeBlock = 1;
    static constexpr uint8_t kLevelBlock = 2;
    static constexpr uint8_t kObjectBlock = 3;
    static constexpr uint8_t kIndexBlock = 4;

    // Block numbers stay small enough that every block's file offset fits 31 bits.
    static constexpr int32_t kMaxBlocks = (INT32_MAX - kHeaderSize) / kBlockSize;

    ObjectFile();
    ObjectFile(const ObjectFile&) = delete;
    ObjectFile& operator=(const ObjectFile&) = delete;
    // A file still open is closed without its header; an unfinished new file is removed.
    virtual ~ObjectFile();

    // The password may be null or empty: no password.
    void Open(const char* fileName, int mode, uint32_t variableLabel, const char* password);
    // A writer stamps the header with the time and writes it; a new file then replaces its
    // target.
    void Close();

    void ReadBlock(int32_t n, uint8_t* buffer);
    void WriteBlock(int32_t n, const uint8_t* buffer);
    int32_t AllocateBlock();
    void FreeBlock(int32_t n);
    void FreeChain(int32_t first);
    // The first block of the new chain; 0 for empty data.
    int32_t WriteChain(const TextString& data, uint8_t kind);
    void ReadChain(int32_t first, uint8_t kind, TextString& out);
    int32_t RewriteChain(int32_t first, const TextString& data, uint8_t kind);
    void SetChainWord0(int32_t first, int32_t value) { SetChainWord(first, 0, value); }
    void SetChainWord1(int32_t first, int32_t value) { SetChainWord(first, 4, value); }

    int32_t GetMasterIndexBlock() const { return HeaderWord(kMasterIndexOffset); }
    void SetMasterIndexBlock(int32_t n) { SetHeaderWord(kMasterIndexOffset, n); }
    int32_t GetTopLevelBlock() const { return HeaderWord(kTopLevelOffset); }
    void SetTopLevelBlock(int32_t n) { SetHeaderWord(kTopLevelOffset, n); }
    int32_t GetHighestBlock() const { return HeaderWord(kHighestBlockOffset); }
    bool IsCreating() const { return mode == kCreateMode; }
    bool IsModifiedWriter() const { return mode != kReadMode && modified; }
    bool IsNewFile() const { return newFile; }

    // Writes the readable listing of the file's header, blocks, index and object tree.
    void Dump(ExternalFile& output);

protected:
    static constexpr int kFreeHeadOffset = 12;
    static constexpr int kFreeCountOffset = 16;
    static constexpr int kHighestBlockOffset = 20;
    static constexpr int kMasterIndexOffset = 44;
    static constexpr int kTopLevelOffset = 48;

    int32_t HeaderWord(int offset) const;
    void SetHeaderWord(int offset, int32_t value);

private:
    void InitialiseHeader();
    void ReadHeader();
    void WriteHeader();
    bool PasswordMatches();
    void Seed(uint32_t seed);
    uint32_t NextKeyWord();
    void Scramble(uint8_t* bytes, int count, uint32_t seed);
    void SetChainWord(int32_t first, int offset, int32_t value);
    void CheckBlockNumber(int32_t n) const;
    void CloseFiles();
    // Starts the replacement of the file and points the block file at the new one.
    void BeginReplacement(const char* fileName);
    [[noreturn]] static void ThrowFileError(const char* fileName);
    void DumpBlockMap(ExternalFile& output);
    void DumpFreeList(ExternalFile& output);
    void DumpIndex(ExternalFile& output);
    // Levels and objects depth first; each object chain is shown once, and no deeper than
    // kMaxDumpDepth levels.
    void DumpLevel(ExternalFile& output, int32_t first, int depth,
                   std::unordered_set<int32_t>& shown);
    void DumpObject(ExternalFile& output, int32_t first, int depth,
                    std::unordered_set<int32_t>& shown);

    ExternalFile file;
    std::string targetPath;
    // While an update works on its copy, the target open and locked.
    ExternalFile targetLock;
    std::unique_ptr<platform::FileReplacement> replacement;
    int mode = kReadMode;
    std::array<uint8_t, kHeaderSize> header{};
    std::array<uint32_t, 4> key{};
    std::array<uint32_t, 4> state{};
    int position = 0;
    uint32_t seed = 0;
    uint32_t variableLabel = 0;
    bool modified = false;
    bool newFile = false;
    bool open = false;
    std::array<uint8_t, kBlockSize> block{};
};
