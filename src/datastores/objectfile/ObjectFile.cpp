/*
 * Keeps byte strings in a file as linked chains of fixed-size blocks, reusing freed blocks through
 * a free list. Open checks or builds the header, the block and chain methods then work on the
 * file, and Close writes the header and lets a new file take its target's place. Between the two
 * the header lives in memory, so changes to the free list, block count and root numbers reach the
 * file only at Close. The allocating, freeing and chain methods share one block buffer, and each
 * call may overwrite what the last one left there.
 */
#include "datastores/objectfile/ObjectFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "datastores/objectfile/ObjectFileException.h"
#include "foundation/ExternalFileException.h"
#include "foundation/LittleEndian.h"
#include "foundation/TimeStamp.h"
#include "platform/files/FileReplacement.h"

namespace {

// Byte offsets in the header, in the gaps between those the class declares. The four check words
// end it: 56 + 16 = 72.
constexpr int kVariableLabelOffset = 4;
constexpr int kVersionOffset = 8;
constexpr int kTimestampOffset = 24;
constexpr int kTimestampSize = 20;
constexpr int kEncryptedOffset = 52;
constexpr int kCheckOffset = 56;

// A block starts with 4 bytes of next number, 2 of length and 1 of kind; 7 + 505 data bytes make
// 512.
constexpr int kBlockLengthOffset = 4;
constexpr int kBlockKindOffset = 6;
constexpr int kBlockDataOffset = 7;

// The keystream's constants; files are exchangeable only between builds that share them.
constexpr uint32_t kHeaderSeed = 0x5A17C3E1;
constexpr uint32_t kCheckSeed = 0x3C6EF372;
// One multiplier for each word of the stream's state.
constexpr std::array<uint32_t, 4> kMultipliers = {1664525, 22695477, 1103515245, 214013};
constexpr uint32_t kIncrement = 2531011;

[[noreturn]] void Fail(const char* text) {
    throw ObjectFileException(text);
}

[[noreturn]] void Fail(const char* before, int32_t n, const char* after) {
    TextString text(before);
    text.AppendNumber(n);
    text.Append(after);
    throw ObjectFileException(text);
}

int32_t BlockNext(const uint8_t* block) {
    return static_cast<int32_t>(GetLe32(block));
}

// The length is signed: bytes F9 01 give 505, FF FF give -1, which ReadChain refuses.
int BlockLength(const uint8_t* block) {
    return static_cast<int16_t>(block[kBlockLengthOffset] | (block[kBlockLengthOffset + 1] << 8));
}

// Sets the first 7 bytes and leaves the data as it was.
void SetBlock(uint8_t* block, int32_t next, int length, uint8_t kind) {
    PutLe32(block, static_cast<uint32_t>(next));
    block[kBlockLengthOffset] = static_cast<uint8_t>(length);
    block[kBlockLengthOffset + 1] = static_cast<uint8_t>(length >> 8);
    block[kBlockKindOffset] = kind;
}

// The kind shown is the expected one when ReadChain fails, but the one found when SetChainWord
// does.
[[noreturn]] void FailLoadedBlock(int32_t n, int kind) {
    TextString text("Internal system error - loaded block ");
    text.AppendNumber(n);
    text.Append(" is not correct format (");
    text.AppendNumber(kind);
    text.Append(") - file is corrupted");
    throw ObjectFileException(text);
}

// The local time as "YYYY-MM-DD hh:mm:ss" and a zero byte.
void StampTime(uint8_t* at) {
    TimeStamp now;
    const char* text = now.Format('-', ':', true);
    // With 20 bytes zeroed and at most 19 copied, the text keeps a zero byte after it.
    std::fill_n(at, kTimestampSize, 0);
    std::memcpy(at, text, std::min<size_t>(std::strlen(text), kTimestampSize - 1));
}

int BlockOffset(int32_t n) {
    return ObjectFile::kHeaderSize + (n - 1) * ObjectFile::kBlockSize;
}

}  // namespace

// Constructor and destructor are defined here because the unique_ptr needs FileReplacement as a
// complete type, which the header only declares.
ObjectFile::ObjectFile() = default;

ObjectFile::~ObjectFile() = default;

// Abandons the file: no header is written and no Commit made. Open calls this first, so reopening
// without Close drops the earlier file's unfinished work.
void ObjectFile::CloseFiles() {
    if (open) {
        file.CloseBinary();
        targetLock.CloseBinary();
        open = false;
    }
    replacement.reset();
}

// Must run before the block file is opened, since it sets the name that file is opened under.
void ObjectFile::BeginReplacement(const char* fileName) {
    replacement = std::make_unique<platform::FileReplacement>(ExternalFile::SystemPath(fileName));
    if (!replacement->Begin()) {
        ThrowFileError(fileName);
    }
    file.SetFileName(replacement->GetWritePath().c_str());
}

void ObjectFile::Open(const char* fileName, int newMode, uint32_t label, const char* password) {
    CloseFiles();
    key.fill(0);
    const size_t length = password != nullptr ? std::strlen(password) : 0;
    // Character i, counted from 1, is shifted by i % 24 bits and XORed into word i % 4. For "ab",
    // 'a' (97) puts 97 << 1 = 194 into key[1] and 'b' (98) puts 98 << 2 = 392 into key[2].
    for (size_t i = 1; i <= length; ++i) {
        const uint32_t c = static_cast<uint8_t>(password[i - 1]);
        key[i % 4] ^= c << (i % 24);
    }
    modified = false;
    newFile = false;
    mode = newMode;
    variableLabel = label;
    targetPath = ExternalFile::SystemPath(fileName);
    if (mode == kCreateMode) {
        BeginReplacement(fileName);
        // Created first, then reopened for updating, because blocks are read back as well as
        // written, for example when one is taken off the free list.
        file.OpenBinary(ExternalFile::kBinaryCreate, true);
        file.CloseBinary();
        file.OpenBinary(ExternalFile::kBinaryUpdate, true);
    } else if (mode == kUpdateMode) {
        // The update works on a copy that takes the file's place at Close, so that a failure
        // or a kill at any moment leaves the old file or the new one. The file stays locked
        // against this system's other writers meanwhile.
        targetLock.SetFileName(fileName);
        targetLock.OpenBinary(ExternalFile::kBinaryUpdate, true);
        BeginReplacement(fileName);
        if (!replacement->WritesInPlace()) {
            ExternalFile(fileName).Copy(replacement->GetWritePath().c_str(), true, false);
        }
        file.OpenBinary(ExternalFile::kBinaryUpdate, true);
    } else {
        file.SetFileName(fileName);
        file.OpenBinary(ExternalFile::kBinaryReadOnly, true);
    }
    open = true;
    // An update of a file shorter than a header skips this and starts it as a new one.
    if (mode == kReadMode || (mode == kUpdateMode && file.GetBinaryLength() >= kHeaderSize)) {
        // A file refused is not held open or locked.
        try {
            ReadHeader();
            if (!PasswordMatches()) {
                Fail("Incorrect format of Object File");
            }
        } catch (...) {
            CloseFiles();
            throw;
        }
        return;
    }
    newFile = mode == kUpdateMode;
    InitialiseHeader();
    WriteHeader();
}

void ObjectFile::Close() {
    if (!open) {
        return;
    }
    // The header in the file has been out of date since the first block was allocated or freed;
    // this write brings it in line with the blocks.
    if (mode != kReadMode) {
        StampTime(&header[kTimestampOffset]);
        WriteHeader();
    }
    file.CloseBinary();
    open = false;
    if (replacement && !replacement->Commit()) {
        // CloseFiles may change errno and destroys the replacement, so the error code and the
        // target's name are saved first for the message.
        const int code = errno;
        const std::string target = replacement->GetTargetPath();
        CloseFiles();
        errno = code;
        ThrowFileError(target.c_str());
    }
    // The lock is released only after Commit, so the target stays locked until the new file has
    // taken its place.
    targetLock.CloseBinary();
    replacement.reset();
}

void ObjectFile::ThrowFileError(const char* fileName) {
    TextString text;
    GetLastErrorText(text);
    throw ExternalFileException(fileName, text.GetText());
}

// ---- Header ----

int32_t ObjectFile::HeaderWord(int offset) const {
    return static_cast<int32_t>(GetLe32(&header[offset]));
}

// Changes the header in memory; WriteHeader carries it to the file.
void ObjectFile::SetHeaderWord(int offset, int32_t value) {
    PutLe32(&header[offset], static_cast<uint32_t>(value));
}

// The words left at zero mean an empty free list, no blocks, no index and no top level. With a
// key, the first four words of the stream seeded by kCheckSeed are stored for PasswordMatches to
// compare.
void ObjectFile::InitialiseHeader() {
    header.fill(0);
    PutLe32(&header[0], kFixedLabel);
    PutLe32(&header[kVariableLabelOffset], variableLabel);
    PutLe32(&header[kVersionOffset], kFormatVersion);
    StampTime(&header[kTimestampOffset]);
    if (key[0] != 0 || key[1] != 0 || key[2] != 0 || key[3] != 0) {
        header[kEncryptedOffset] = 1;
        Seed(kCheckSeed);
        for (int i = 0; i < 4; ++i) {
            PutLe32(&header[kCheckOffset + 4 * i], NextKeyWord());
        }
    }
}

void ObjectFile::ReadHeader() {
    file.SeekBinary(0);
    if (file.ReadBinary(header.data(), kHeaderSize) < kHeaderSize) {
        Fail("Illegal length of header in object file");
    }
    // A header without the plain label is unscrambled with the current key and tested again, so a
    // wrong password usually ends here as an illegal format rather than in PasswordMatches.
    if (GetLe32(&header[0]) != kFixedLabel) {
        Scramble(header.data(), kHeaderSize, kHeaderSeed);
        if (GetLe32(&header[0]) != kFixedLabel) {
            Fail("Illegal format of object file");
        }
    }
    if (GetLe32(&header[kVariableLabelOffset]) != variableLabel) {
        Fail("Illegal format of object file");
    }
    if (HeaderWord(kVersionOffset) != kFormatVersion) {
        Fail("Illegal format version of object file");
    }
    // CheckBlockNumber measures block numbers against this count, so it must be in range before
    // any block is read.
    const int32_t highest = GetHighestBlock();
    if (highest < 0 || highest > kMaxBlocks) {
        Fail("Illegal format of object file");
    }
}

void ObjectFile::WriteHeader() {
    // A copy is scrambled, as the header in memory must stay readable for further calls.
    std::array<uint8_t, kHeaderSize> copy = header;
    if (header[kEncryptedOffset] == 1) {
        Scramble(copy.data(), kHeaderSize, kHeaderSeed);
    }
    file.SeekBinary(0);
    file.WriteBinary(copy.data(), kHeaderSize);
}

// ---- Password ----

bool ObjectFile::PasswordMatches() {
    // Restarting the stream gives the words in the order in which InitialiseHeader stored them.
    Seed(kCheckSeed);
    bool allZero = true;
    for (int i = 0; i < 4; ++i) {
        allZero = allZero && key[i] == 0 && GetLe32(&header[kCheckOffset + 4 * i]) == 0;
    }
    // No key given and no check words stored: the stream is not compared.
    if (allZero) {
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        if (NextKeyWord() != GetLe32(&header[kCheckOffset + 4 * i])) {
            return false;
        }
    }
    return true;
}

// Restarts the stream from the key, so its words depend on key and seed alone, not on what was
// scrambled before. Seed 5 sets position 1, and the first word then comes from state[2].
void ObjectFile::Seed(uint32_t newSeed) {
    state = key;
    position = static_cast<int>(newSeed % 4);
    seed = newSeed;
}

// Steps the four state words in turn, wrapping at 32 bits. The seed is mixed into the result but
// not into the state.
uint32_t ObjectFile::NextKeyWord() {
    position = (position + 1) % 4;
    state[position] = kMultipliers[position] * state[position] + kIncrement;
    return state[position] ^ seed;
}

// XOR undoes itself: a second call with the same key, seed and count restores the bytes. The
// stream advances one word per byte and gives bits 22 to 29 of it.
void ObjectFile::Scramble(uint8_t* bytes, int count, uint32_t newSeed) {
    Seed(newSeed);
    for (int i = 0; i < count; ++i) {
        bytes[i] ^= static_cast<uint8_t>((NextKeyWord() >> 22) & 0xFF);
    }
}

// ---- Blocks ----

void ObjectFile::CheckBlockNumber(int32_t n) const {
    // Zero ends a chain and is no block, so it is refused too. Checking first also keeps
    // BlockOffset within 31 bits.
    if (n < 1 || n > GetHighestBlock()) {
        Fail("Object file format error - reading illegal block number ", n, "");
    }
}

void ObjectFile::ReadBlock(int32_t n, uint8_t* buffer) {
    CheckBlockNumber(n);
    // A block that a cut file lacks is refused before the seek, which would extend the file.
    if (int64_t{BlockOffset(n)} + kBlockSize > file.GetBinaryLength()) {
        Fail("Object file format error - reading illegal block number ", n, "");
    }
    file.SeekBinary(BlockOffset(n));
    if (file.ReadBinary(buffer, kBlockSize) < kBlockSize) {
        Fail("Object file format error - reading illegal block number ", n, "");
    }
    // The block's number is the seed, so a scrambled block can be read only under the number it
    // was written with.
    if (header[kEncryptedOffset] == 1) {
        Scramble(buffer, kBlockSize, static_cast<uint32_t>(n));
    }
}

void ObjectFile::WriteBlock(int32_t n, const uint8_t* buffer) {
    CheckBlockNumber(n);
    // The caller's buffer must stay unscrambled: AllocateBlock looks at the kind in it after this
    // write.
    std::array<uint8_t, kBlockSize> copy;
    std::memcpy(copy.data(), buffer, kBlockSize);
    if (header[kEncryptedOffset] == 1) {
        Scramble(copy.data(), kBlockSize, static_cast<uint32_t>(n));
    }
    file.SeekBinary(BlockOffset(n));
    file.WriteBinary(copy.data(), kBlockSize);
}

// Takes the head of the free list, or adds a block at the end when the list is empty. It
// overwrites the shared buffer, so callers fill that buffer after this call.
int32_t ObjectFile::AllocateBlock() {
    const int32_t head = HeaderWord(kFreeHeadOffset);
    int32_t n = head;
    if (head == 0) {
        n = GetHighestBlock() + 1;
        if (n > kMaxBlocks) {
            Fail("Object file is full");
        }
        // A new block follows the file's last one; a header that counts blocks beyond the end
        // of a cut file would have the gap written out as zeros, up to gigabytes of them.
        if (int64_t{BlockOffset(n)} > file.GetBinaryLength()) {
            Fail("Internal system error - free block ", n,
                 " is not correct format - file is corrupted");
        }
        // The count is raised before the write because WriteBlock refuses numbers above it. The
        // new block starts as a free one, so the kind check below holds for both branches.
        SetHeaderWord(kHighestBlockOffset, n);
        block.fill(0);
        block[kBlockKindOffset] = kFreeBlock;
        WriteBlock(n, block.data());
    } else {
        ReadBlock(n, block.data());
        SetHeaderWord(kFreeHeadOffset, BlockNext(block.data()));
        SetHeaderWord(kFreeCountOffset, std::max(0, HeaderWord(kFreeCountOffset) - 1));
    }
    if (block[kBlockKindOffset] != kFreeBlock) {
        Fail("Internal system error - free block ", n,
             " is not correct format - file is corrupted");
    }
    return n;
}

// Puts the block at the front of the free list. With head 7, freeing block 3 links 3 to 7 and
// makes 3 the head.
void ObjectFile::FreeBlock(int32_t n) {
    ReadBlock(n, block.data());
    SetBlock(block.data(), HeaderWord(kFreeHeadOffset), 0, kFreeBlock);
    WriteBlock(n, block.data());
    SetHeaderWord(kFreeHeadOffset, n);
    SetHeaderWord(kFreeCountOffset, HeaderWord(kFreeCountOffset) + 1);
}

// A block freed once is of the free kind, so a chain that loops back stops at the block it
// meets again.
void ObjectFile::FreeChain(int32_t first) {
    modified = true;
    for (int32_t n = first; n != 0;) {
        ReadBlock(n, block.data());
        if (block[kBlockKindOffset] == kFreeBlock) {
            Fail("Internal system error - freed block ", n, " is already free'd");
        }
        // Read before FreeBlock, which replaces this link with the one of the free list.
        const int32_t next = BlockNext(block.data());
        FreeBlock(n);
        n = next;
    }
}

// Writes the last piece first, so that the number of the following block is known when a block is
// written. For 1200 bytes the pieces start at 1010, 505 and 0 and hold 190, 505 and 505 bytes.
// Empty data gives a start of -505 and no block.
int32_t ObjectFile::WriteChain(const TextString& data, uint8_t kind) {
    modified = true;
    const int length = data.GetLength();
    int32_t next = 0;
    for (int start = ((length + kBlockDataSize - 1) / kBlockDataSize - 1) * kBlockDataSize;
         start >= 0 && length > 0; start -= kBlockDataSize) {
        const int chunk = std::min(kBlockDataSize, length - start);
        const int32_t n = AllocateBlock();
        block.fill(0);
        SetBlock(block.data(), next, chunk, kind);
        std::memcpy(&block[kBlockDataOffset], data.GetText() + start, static_cast<size_t>(chunk));
        WriteBlock(n, block.data());
        next = n;
    }
    return next;
}

// A chain never holds more blocks than the file, so one that loops is caught at its first
// block too many.
void ObjectFile::ReadChain(int32_t first, uint8_t kind, TextString& out) {
    out.SetLength(0, false);
    int32_t count = 0;
    // The next number comes from the shared buffer, so nothing in the loop may reuse it after the
    // read. A first block of 0 gives empty output.
    for (int32_t n = first; n != 0; n = BlockNext(block.data())) {
        if (++count > GetHighestBlock()) {
            FailLoadedBlock(n, kind);
        }
        ReadBlock(n, block.data());
        const int length = BlockLength(block.data());
        if (block[kBlockKindOffset] != kind || length < 0 || length > kBlockDataSize) {
            FailLoadedBlock(n, kind);
        }
        out.AppendBytes(&block[kBlockDataOffset], length);
    }
}

// Freeing first lets the new chain take the old blocks. Chain 3, 4, 5 leaves 5 at the head, so
// three new pieces land in 5, 4, 3 and the chain starts at 3 again; two pieces would start it at
// 4. Callers must therefore store the returned number.
int32_t ObjectFile::RewriteChain(int32_t first, const TextString& data, uint8_t kind) {
    FreeChain(first);
    return WriteChain(data, kind);
}

// Changes one word of a chain's data in place, so the chain keeps its block numbers. With no
// chain, the word at offset 4 is skipped, while offset 0 goes on to ReadBlock, which refuses block
// 0.
void ObjectFile::SetChainWord(int32_t first, int offset, int32_t value) {
    if (first == 0 && offset != 0) {
        return;
    }
    ReadBlock(first, block.data());
    // The word must lie within the data in use, not merely within the block; a negative length
    // fails here too.
    if (BlockLength(block.data()) < offset + 4) {
        FailLoadedBlock(first, block[kBlockKindOffset]);
    }
    uint8_t* word = &block[kBlockDataOffset + offset];
    if (static_cast<int32_t>(GetLe32(word)) == value) {
        return;
    }
    PutLe32(word, static_cast<uint32_t>(value));
    WriteBlock(first, block.data());
}
