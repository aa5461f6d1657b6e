// The rows of a hash file: record images, hash chains, the insertion-order list, the free
// space, and comparing and copying rows.

#include <algorithm>
#include <cstring>
#include <limits>

#include "datastores/KeyHash.h"
#include "datastores/hashfile/HashFile.h"
#include "datastores/hashfile/HashFileException.h"
#include "datastores/hashfile/RowCursor.h"
#include "foundation/LittleEndian.h"

namespace {

constexpr char kStructureError[] = "Internal system error: Structural data error in hash links";
constexpr char kIllegalFormat[] = "Illegal file format";
// A row's image: its size and four links, four flag bytes, its row id, then the entries.
constexpr uint32_t kSizeAt = 0;
// Links are logical offsets, with 0 for none; no record can start at 0, where the header lies.
constexpr uint32_t kChainNextAt = 4;
constexpr uint32_t kChainPreviousAt = 8;
constexpr uint32_t kOrderNextAt = 12;
constexpr uint32_t kOrderPreviousAt = 16;
constexpr uint32_t kLinksSize = 20;
constexpr uint32_t kFlagsAt = kLinksSize;
constexpr uint32_t kRowIdAt = 24;
constexpr uint32_t kImageHeaderSize = 28;
// Records and free blocks come in multiples of this, so whatever a split leaves has room for a
// free block's header.
constexpr uint32_t kAllocationUnit = 64;
// A free block: its size, then the next and the previous free block.
constexpr uint32_t kFreeNextAt = 4;
constexpr uint32_t kFreePreviousAt = 8;
constexpr uint32_t kFreeHeaderSize = 12;
// The logical space ends where the file's 32-bit length could no longer count it.
constexpr uint64_t kSpaceLimit = 0xFFFFFFFFull - 8 - 8192;

uint32_t RoundUp(uint64_t size) {
    // Relies on the unit being a power of two: 41 + 63 = 104, and clearing the low six bits gives
    // 64; a size of 65 gives 128.
    return static_cast<uint32_t>((size + kAllocationUnit - 1) & ~uint64_t{kAllocationUnit - 1});
}

// The length of a text without its trailing blanks and tabs.
int TrimmedLength(const HashField& field) {
    const uint8_t* bytes = field.GetRawData();
    int length = field.GetRawLength();
    while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == '\t')) {
        --length;
    }
    return length;
}

bool SameBytes(const uint8_t* a, int aLength, const uint8_t* b, int bLength) {
    return aLength == bLength && (aLength == 0 || std::memcmp(a, b, aLength) == 0);
}

// A null differs from a value; a pair of nulls is left to the caller, and CompareRows rules it out
// first. Two CHAR values are compared without trailing blanks and tabs, so "ab" equals "ab  ";
// other values of one type are compared by their raw bytes, and values of different types as
// 64-bit integers when either is a HUGE, else as doubles.
bool Differ(const HashField& a, const HashField& b) {
    if (a.IsNull() != b.IsNull()) {
        return true;
    }
    if (a.GetType() == kCharField && b.GetType() == kCharField) {
        return !SameBytes(a.GetRawData(), TrimmedLength(a), b.GetRawData(), TrimmedLength(b));
    }
    if (a.GetType() == b.GetType()) {
        return !SameBytes(a.GetRawData(), a.GetRawLength(), b.GetRawData(), b.GetRawLength());
    }
    if (a.GetType() == kHugeField || b.GetType() == kHugeField) {
        int64_t x = 0;
        int64_t y = 0;
        a.GetHuge(x);
        b.GetHuge(y);
        return x != y;
    }
    double x = 0;
    double y = 0;
    a.GetDouble(x);
    b.GetDouble(y);
    return x != y;
}

// Walks the field entries of a record image: a length of -1 is a null value.
class EntryReader {
public:
    explicit EntryReader(const std::vector<uint8_t>& newImage) : image(newImage) {}

    // The next entry's length and bytes; a length of -1 (null) where the image holds no
    // further entry. False when the entry runs past the image.
    bool Next(int32_t& length, const uint8_t*& bytes) {
        length = -1;
        if (position + 4 > image.size()) {
            return true;
        }
        length = static_cast<int32_t>(GetLe32(image.data() + position));
        position += 4;
        if (length == -1) {
            return true;
        }
        // A negative length other than -1 is refused before the cast to unsigned, and the
        // subtraction cannot wrap because position is at most the image's size.
        if (length < 0 || static_cast<uint64_t>(length) > image.size() - position) {
            return false;
        }
        bytes = image.data() + position;
        position += static_cast<size_t>(length);
        return true;
    }

private:
    const std::vector<uint8_t>& image;
    size_t position = kImageHeaderSize;
};

constexpr uint64_t kHashStart = 14695981039346656037ull;
constexpr uint64_t kHashFactor = 1099511628211ull;

// Folds a key field's entry into the hash of a row's keys: its length (-1 for a null value),
// then its bytes.
uint64_t FoldEntry(uint64_t hash, int32_t length, const uint8_t* bytes) {
    // The length goes in first so that the keys "ab", "c" and "a", "bc" give different input, and
    // a null (-1) differs from an empty value (0). For a null the second loop runs zero times, so
    // bytes may be a null pointer.
    uint8_t lengthBytes[4];
    PutLe32(lengthBytes, static_cast<uint32_t>(length));
    for (const uint8_t byte : lengthBytes) {
        hash = (hash ^ byte) * kHashFactor;
    }
    for (int32_t i = 0; i < length; ++i) {
        hash = (hash ^ bytes[i]) * kHashFactor;
    }
    return hash;
}

// The 64 bits of the keys' hash folded into the 32 the key index keeps.
uint32_t Folded(uint64_t hash) {
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// A FLOAT into an INTEGER or HUGE, and a HUGE into a FLOAT, go as numbers rather than as text:
// a FLOAT's text is rounded at its 15th digit, which would change a HUGE beyond it.
bool IsNumberBetweenKinds(int sourceType, int targetType) {
    return (sourceType == kFloatField &&
            (targetType == kIntegerField || targetType == kHugeField)) ||
           (sourceType == kHugeField && targetType == kFloatField);
}

// The number, which the target takes only whole: a FLOAT with a fraction, or a HUGE a FLOAT
// cannot hold exactly, is refused.
bool CopyNumber(const HashField& source, HashField& target) {
    if (source.GetType() == kHugeField) {
        int64_t number = 0;
        source.GetHuge(number);
        return target.SetHuge(number);
    }
    double number = 0;
    source.GetDouble(number);
    return target.SetDouble(number);
}

}  // namespace

void HashFile::ClearRow() {
    for (const auto& field : fields) {
        field->SetNull();
    }
    rowId = 0;
    std::fill(std::begin(flags), std::end(flags), 0);
}

void HashFile::SetFlag(int index, char character) {
    if (index < 0 || index > 3) {
        Fail("Flag index outside bounds");
    }
    flags[index] = character;
}

char HashFile::GetFlag(int index) const {
    return index >= 0 && index <= 3 ? flags[index] : 0;
}

void HashFile::CheckKeys() const {
    const bool hasKey =
        std::any_of(fields.begin(), fields.end(), [](const auto& field) { return field->IsKey(); });
    if (!hasKey) {
        Fail("No key fields defined");
    }
}

void HashFile::CheckRange(uint32_t offset, uint64_t length) const {
    // The sum is taken in 64 bits, so an offset near the 32-bit limit cannot wrap round and pass.
    // Offsets below 40 would lie in the header.
    if (offset < HashFileHeader::kSize || offset + length > header.endOfSpace) {
        Fail(kIllegalFormat);
    }
}

HashFile::Links HashFile::ReadLinks(uint32_t offset) {
    CheckRange(offset, kLinksSize);
    uint8_t bytes[kLinksSize];
    cache.Read(offset, bytes, sizeof bytes);
    return {GetLe32(bytes + kSizeAt), GetLe32(bytes + kChainNextAt),
            GetLe32(bytes + kChainPreviousAt), GetLe32(bytes + kOrderNextAt),
            GetLe32(bytes + kOrderPreviousAt)};
}

// Reads a whole record into image, the buffer that KeysMatch, ImageKeyHash and LoadImage work on;
// what it held before is lost.
HashFile::Links HashFile::ReadRecord(uint32_t offset) {
    const Links links = ReadLinks(offset);
    // The size comes from the file, so its shape and range are checked before image is resized to
    // it.
    if (links.size < kAllocationUnit || links.size % kAllocationUnit != 0) {
        Fail(kIllegalFormat);
    }
    CheckRange(offset, links.size);
    image.resize(links.size);
    cache.Read(offset, image.data(), links.size);
    imageOffset = offset;
    return links;
}

// Lays out the row in image and returns its rounded size. The links stay 0 for Insert or Replace
// to fill in. A row with a 5-byte value and a null takes 28 + 9 + 4 = 41 bytes and is given 64.
uint32_t HashFile::BuildImage() {
    uint64_t size = kImageHeaderSize;
    for (const auto& field : fields) {
        size += 4 + (field->IsNull() ? 0 : static_cast<uint64_t>(field->GetRawLength()));
    }
    if (size > std::numeric_limits<int32_t>::max() - kAllocationUnit) {
        Fail("File access error");
    }
    const uint32_t allocated = RoundUp(size);
    image.assign(allocated, 0);
    PutLe32(image.data() + kSizeAt, allocated);
    std::copy(std::begin(flags), std::end(flags), image.begin() + kFlagsAt);
    PutLe32(image.data() + kRowIdAt, static_cast<uint32_t>(rowId));
    size_t position = kImageHeaderSize;
    for (const auto& field : fields) {
        if (field->IsNull()) {
            // As an int32_t this is -1, the null that EntryReader looks for; an empty value has
            // length 0 instead.
            PutLe32(image.data() + position, 0xFFFFFFFFu);
            position += 4;
            continue;
        }
        const int length = field->GetRawLength();
        PutLe32(image.data() + position, static_cast<uint32_t>(length));
        position += 4;
        if (length > 0) {
            std::memcpy(image.data() + position, field->GetRawData(), length);
        }
        position += static_cast<size_t>(length);
    }
    return allocated;
}

// Pairs the image's entries with the fields in order; the visitor stops the walk by returning
// false, which becomes the result. The walk has to start at the first entry, as the place of each
// one depends on the lengths before it.
template <class Visit>
bool HashFile::VisitEntries(Visit visit) const {
    EntryReader entries(image);
    for (const auto& field : fields) {
        int32_t length = -1;
        const uint8_t* bytes = nullptr;
        if (!entries.Next(length, bytes)) {
            Fail(kIllegalFormat);
        }
        if (!visit(*field, length, bytes)) {
            return false;
        }
    }
    return true;
}

// Compares raw bytes, without the trimming that Differ does: keys whose bytes differ in trailing
// blanks are different keys. A null key matches only a null key.
bool HashFile::KeysMatch() const {
    return VisitEntries([](const HashField& field, int32_t length, const uint8_t* bytes) {
        if (!field.IsKey()) {
            return true;
        }
        if ((length == -1) != field.IsNull()) {
            return false;
        }
        return length == -1 || SameBytes(bytes, length, field.GetRawData(), field.GetRawLength());
    });
}

// Entries the image lacks leave their fields null; entries beyond the fields are ignored.
void HashFile::LoadImage() {
    std::copy_n(image.begin() + kFlagsAt, 4, std::begin(flags));
    rowId = static_cast<int32_t>(GetLe32(image.data() + kRowIdAt));
    VisitEntries([](HashField& field, int32_t length, const uint8_t* bytes) {
        if (length == -1) {
            field.SetNull();
        } else {
            field.SetRaw(bytes, length);
        }
        return true;
    });
}

HashFile::RowKey HashFile::KeyOfRow() const {
    return {KeySlot(), RowKeyHash()};
}

uint32_t HashFile::KeySlot() const {
    KeyHash hash;
    hash.Start(header.slots);
    for (const auto& field : fields) {
        // Null keys add nothing to the slot's hash, unlike in RowKeyHash, so such rows may share a
        // slot with others; KeysMatch tells them apart.
        if (field->IsKey() && !field->IsNull()) {
            hash.Add(reinterpret_cast<const char*>(field->GetRawData()), field->GetRawLength());
        }
    }
    return hash.GetBucket();
}

// No walk can meet more records than the file counts, nor more than its space can hold.
uint32_t HashFile::WalkLimit() const {
    return std::min(header.recordCount, header.endOfSpace / kAllocationUnit);
}

// Equal keys give equal hashes, whether read from the row or from a record's image.
uint32_t HashFile::RowKeyHash() const {
    uint64_t hash = kHashStart;
    for (const auto& field : fields) {
        if (field->IsKey()) {
            hash = field->IsNull() ? FoldEntry(hash, -1, nullptr)
                                   : FoldEntry(hash, field->GetRawLength(), field->GetRawData());
        }
    }
    return Folded(hash);
}

// Must fold the same lengths and bytes as RowKeyHash, in the same field order, or FindInChain
// would miss records already in the file.
uint32_t HashFile::ImageKeyHash() const {
    uint64_t hash = kHashStart;
    VisitEntries([&hash](const HashField& field, int32_t length, const uint8_t* bytes) {
        if (field.IsKey()) {
            hash = FoldEntry(hash, length, bytes);
        }
        return true;
    });
    return Folded(hash);
}

// Walks the slot's chain once, the first time the slot is used, to take its records into the
// key index. A chain longer than the file's records runs in a circle.
void HashFile::IndexSlot(uint32_t slot) {
    if (keyIndex.HasSlot(slot)) {
        return;
    }
    chainKeys.clear();
    uint32_t candidate = slotTable[slot];
    uint32_t steps = 0;
    while (candidate != 0) {
        if (++steps > WalkLimit()) {
            Fail(kStructureError);
        }
        const Links links = ReadRecord(candidate);
        chainKeys.emplace_back(ImageKeyHash(), candidate);
        candidate = links.chainNext;
    }
    keyIndex.AddSlot(slot, chainKeys);
}

// The first record of the slot's chain whose keys equal the row's, left in the image; 0 when
// none.
uint32_t HashFile::FindInChain(const RowKey& key) {
    IndexSlot(key.slot);
    // The hash only narrows the search: different keys can share the same 32 bits, so a candidate
    // is read and its keys compared.
    return keyIndex.FindFirst(key.hash, [this](uint32_t candidate) {
        ReadRecord(candidate);
        return KeysMatch();
    });
}

uint32_t HashFile::ExtendSpace(uint32_t size) {
    const uint32_t offset = header.endOfSpace;
    if (uint64_t{offset} + size > kSpaceLimit) {
        Fail("There is not enough space on the disk.");
    }
    // Only the header's count moves here; nothing is written until the caller stores its record.
    header.endOfSpace = offset + size;
    return offset;
}

// First fit in the free list; a larger block is split and its rest keeps its list place.
uint32_t HashFile::Allocate(uint32_t size) {
    uint32_t block = header.firstFree;
    // A sound list cannot hold more blocks than the space has units, so a longer walk means a
    // circle.
    const uint64_t limit = header.endOfSpace / kAllocationUnit + 1;
    for (uint64_t steps = 0; block != 0; ++steps) {
        if (steps > limit) {
            Fail(kStructureError);
        }
        CheckRange(block, kFreeHeaderSize);
        uint8_t bytes[kFreeHeaderSize];
        cache.Read(block, bytes, sizeof bytes);
        const uint32_t blockSize = GetLe32(bytes + kSizeAt);
        const uint32_t next = GetLe32(bytes + kFreeNextAt);
        const uint32_t previous = GetLe32(bytes + kFreePreviousAt);
        if (blockSize < size) {
            block = next;
            continue;
        }
        if (blockSize % kAllocationUnit != 0) {
            Fail(kIllegalFormat);
        }
        CheckRange(block, blockSize);
        // Asked for 128 bytes and meeting a 256-byte block at 640, it hands out 640 and leaves 128
        // free at 768.
        const bool split = blockSize > size;
        const uint32_t replacement = split ? block + size : next;
        if (split) {
            // The buffer still holds the block's own next and previous, so writing it at the new
            // offset passes the links on to the rest.
            PutLe32(bytes + kSizeAt, blockSize - size);
            WriteBytes(replacement, bytes, sizeof bytes);
        }
        // Without a split the block leaves the list, and its neighbours are tied to each other.
        if (next != 0) {
            WriteWord(next + kFreePreviousAt, split ? replacement : previous);
        }
        if (previous != 0) {
            WriteWord(previous + kFreeNextAt, replacement);
        } else {
            header.firstFree = replacement;
        }
        return block;
    }
    return ExtendSpace(size);
}

// Puts the block at the front of the free list, where the next Allocate looks first; neighbouring
// free blocks are not joined. Its header overwrites the record's size and chain links, so callers
// read the links beforehand.
void HashFile::Release(uint32_t offset, uint32_t size) {
    if (header.firstFree != 0) {
        WriteWord(header.firstFree + kFreePreviousAt, offset);
    }
    uint8_t bytes[kFreeHeaderSize];
    PutLe32(bytes + kSizeAt, size);
    PutLe32(bytes + kFreeNextAt, header.firstFree);
    PutLe32(bytes + kFreePreviousAt, 0);
    WriteBytes(offset, bytes, sizeof bytes);
    header.firstFree = offset;
}

// Links the new record in at the head of its chain and at the tail of the insertion order. Among
// records with equal keys the newest is therefore met first on the chain.
void HashFile::Insert(const RowKey& key) {
    const uint32_t slot = key.slot;
    // Needed for a forced insert, which skips FindInChain. It has to come before BuildImage,
    // because walking the chain overwrites image, and before the record joins the chain, or the
    // record would be indexed twice.
    IndexSlot(slot);
    const uint32_t size = BuildImage();
    const uint32_t offset = Allocate(size);
    const uint32_t head = slotTable[slot];
    PutLe32(image.data() + kChainNextAt, head);
    PutLe32(image.data() + kChainPreviousAt, 0);
    PutLe32(image.data() + kOrderNextAt, 0);
    PutLe32(image.data() + kOrderPreviousAt, header.lastRecord);
    if (head != 0) {
        WriteWord(head + kChainPreviousAt, offset);
    }
    slotTable[slot] = offset;
    if (header.lastRecord != 0) {
        WriteWord(header.lastRecord + kOrderNextAt, offset);
    }
    // In an empty file the record becomes both the first and the last.
    if (header.firstRecord == 0) {
        header.firstRecord = offset;
    }
    header.lastRecord = offset;
    ++header.recordCount;
    WriteBytes(offset, image.data(), size);
    imageOffset = offset;
    keyIndex.AddFirst(key.hash, offset);
}

// The new image takes the old one's place in its chain and in the insertion order; it lands
// where the old one was whenever it is not larger.
void HashFile::Replace(uint32_t offset, const RowKey& key) {
    const Links old = ReadLinks(offset);
    // Released first so that Allocate finds this block at the front: a 192-byte record rewritten
    // as 64 bytes stays at its offset and gives back 128, while one grown to 256 goes elsewhere.
    Release(offset, old.size);
    const uint32_t size = BuildImage();
    const uint32_t placed = Allocate(size);
    PutLe32(image.data() + kChainNextAt, old.chainNext);
    PutLe32(image.data() + kChainPreviousAt, old.chainPrevious);
    PutLe32(image.data() + kOrderNextAt, old.orderNext);
    PutLe32(image.data() + kOrderPreviousAt, old.orderPrevious);
    WriteBytes(placed, image.data(), size);
    imageOffset = placed;
    keyIndex.Move(key.hash, offset, placed);
    // No previous record means this was the chain's head, which is kept in slotTable. The replaced
    // record has equal keys, so key.slot is its slot too.
    if (old.chainPrevious != 0) {
        WriteWord(old.chainPrevious + kChainNextAt, placed);
    } else {
        slotTable[key.slot] = placed;
    }
    if (old.chainNext != 0) {
        WriteWord(old.chainNext + kChainPreviousAt, placed);
    }
    if (old.orderPrevious != 0) {
        WriteWord(old.orderPrevious + kOrderNextAt, placed);
    } else {
        header.firstRecord = placed;
    }
    if (old.orderNext != 0) {
        WriteWord(old.orderNext + kOrderPreviousAt, placed);
    } else {
        header.lastRecord = placed;
    }
    // Cursors about to read the old offset are sent to the new one, or they could read a free
    // block or another record.
    MoveCursors(offset, placed);
}

// Ties the record's neighbours together in both lists before its block is freed; where a neighbour
// is missing, the end kept in the header or the head in slotTable changes instead.
void HashFile::Remove(uint32_t offset, const RowKey& key) {
    const Links links = ReadLinks(offset);
    if (links.orderNext != 0) {
        WriteWord(links.orderNext + kOrderPreviousAt, links.orderPrevious);
    } else {
        header.lastRecord = links.orderPrevious;
    }
    if (links.orderPrevious != 0) {
        WriteWord(links.orderPrevious + kOrderNextAt, links.orderNext);
    } else {
        header.firstRecord = links.orderNext;
    }
    if (links.chainNext != 0) {
        WriteWord(links.chainNext + kChainPreviousAt, links.chainPrevious);
    }
    if (links.chainPrevious != 0) {
        WriteWord(links.chainPrevious + kChainNextAt, links.chainNext);
    } else {
        slotTable[key.slot] = links.chainNext;
    }
    // A cursor due to read this record goes on with the one inserted after it, or to 0 at the end.
    MoveCursors(offset, links.orderNext);
    Release(offset, links.size);
    keyIndex.Remove(key.hash, offset);
    // Keeps the unsigned count from wrapping to 4294967295 when the file's count is already 0.
    if (header.recordCount > 0) {
        --header.recordCount;
    }
}

void HashFile::MoveCursors(uint32_t from, uint32_t to) {
    for (RowCursor* cursor : cursors) {
        if (cursor->GetNextOffset() == from) {
            cursor->SetNextOffset(to);
        }
    }
}

void HashFile::DetachCursor(RowCursor* cursor) {
    std::erase(cursors, cursor);
}

bool HashFile::SaveInsert(bool forceInsert) {
    CheckKeys();
    CheckWritable();
    const RowKey key = KeyOfRow();
    // A forced insert skips the search and may add a second record with the same keys.
    if (!forceInsert && FindInChain(key) != 0) {
        return false;
    }
    Insert(key);
    ++inserts;
    return true;
}

// Replaces the first record found with the row's keys; when there is none, the row is inserted
// only if allowInsert is set. The inserted flag tells the two successes apart, and a result of
// false means nothing was stored.
bool HashFile::SaveUpdate(bool allowInsert, bool& inserted) {
    inserted = false;
    CheckKeys();
    CheckWritable();
    const RowKey key = KeyOfRow();
    const uint32_t found = FindInChain(key);
    if (found != 0) {
        Replace(found, key);
        ++updates;
        return true;
    }
    if (!allowInsert) {
        return false;
    }
    Insert(key);
    ++inserts;
    inserted = true;
    return true;
}

bool HashFile::Delete() {
    CheckKeys();
    CheckWritable();
    const RowKey key = KeyOfRow();
    const uint32_t found = FindInChain(key);
    if (found == 0) {
        return false;
    }
    // Takes out one record per call: of several with equal keys, the others stay.
    Remove(found, key);
    ++deletes;
    return true;
}

// The row's key fields are the question and the whole row the answer: LoadImage fills it from the
// image that FindInChain left. Without a match the row stays as it was.
bool HashFile::Find() {
    CheckKeys();
    if (FindInChain(KeyOfRow()) == 0) {
        return false;
    }
    LoadImage();
    return true;
}

void HashFile::LoadRecordAt(uint32_t offset, uint32_t& next) {
    // Taken from the insertion-order link, so following next visits the records in that order
    // until it is 0.
    next = ReadRecord(offset).orderNext;
    LoadImage();
}

// Walks the chains and the free list in the file rather than the key index. Both walks have a
// limit, so damaged links that form a circle end in a failure instead of an endless loop.
void HashFile::GetStatistics(HashFileStatistics& statistics) {
    statistics = HashFileStatistics{};
    statistics.records = header.recordCount;
    for (uint32_t head : slotTable) {
        if (head == 0) {
            continue;
        }
        uint32_t length = 0;
        for (uint32_t record = head; record != 0; record = ReadLinks(record).chainNext) {
            if (++length > WalkLimit()) {
                Fail(kStructureError);
            }
        }
        ++statistics.slotsUsed;
        statistics.longestChain = std::max(statistics.longestChain, length);
    }
    statistics.endOfSpace = header.endOfSpace;
    const uint64_t limit = header.endOfSpace / kAllocationUnit + 1;
    for (uint32_t block = header.firstFree; block != 0;) {
        if (statistics.freeBlocks > limit) {
            Fail(kStructureError);
        }
        CheckRange(block, kFreeHeaderSize);
        const uint32_t size = ReadWord(block);
        ++statistics.freeBlocks;
        statistics.freeBytes += size;
        statistics.largestFree = std::max(statistics.largestFree, size);
        block = ReadWord(block + kFreeNextAt);
    }
    statistics.blockTransfers = transfers;
    statistics.inserts = inserts;
    statistics.deletes = deletes;
    statistics.updates = updates;
}

HashField* HashFile::CompareRows(const HashFile& other, const HashField* after, bool keys,
                                 bool nonKeys, bool named) const {
    // The ordinal serves as a zero-based index here: with fields numbered from 1, as GetField is
    // called, it points just past the given field, so repeated calls can step through the
    // differences.
    for (size_t i = after ? static_cast<size_t>(after->GetOrdinal()) : 0; i < fields.size(); ++i) {
        HashField& field = *fields[i];
        const HashField* partner = named ? other.FindField(field.GetName().GetText())
                                         : other.GetField(static_cast<int>(i) + 1);
        if (!partner) {
            if (named) {
                continue;
            }
            // By position, a field without a counterpart is itself a difference, whichever of keys
            // and nonKeys is set.
            return &field;
        }
        const bool selected = field.IsKey() ? keys : nonKeys;
        // Differ does not settle a pair of nulls, so that case is ruled out here.
        if (selected && !(field.IsNull() && partner->IsNull()) && Differ(field, *partner)) {
            return &field;
        }
    }
    return nullptr;
}

// Copies what it can and returns the first field that refused its value, or null when none did;
// later fields are still copied after a refusal.
const HashField* HashFile::CopyRowFrom(const HashFile& other, bool keys, bool nonKeys, bool named) {
    TextString text;
    const HashField* refused = nullptr;
    for (size_t i = 0; i < other.fields.size(); ++i) {
        const HashField& source = *other.fields[i];
        HashField* target =
            named ? FindField(source.GetName().GetText()) : GetField(static_cast<int>(i) + 1);
        if (!target) {
            if (named) {
                continue;
            }
            // By position, the source's remaining fields have no counterpart either.
            break;
        }
        if (!(source.IsKey() ? keys : nonKeys)) {
            continue;
        }
        if (source.IsNull()) {
            target->SetNull();
        } else if (source.GetType() == target->GetType()) {
            target->SetRaw(source.GetRawData(), source.GetRawLength());
        } else if (IsNumberBetweenKinds(source.GetType(), target->GetType())) {
            if (!CopyNumber(source, *target) && refused == nullptr) {
                refused = target;
            }
        } else {
            source.GetText(text);
            if (!target->SetText(text) && refused == nullptr) {
                refused = target;
            }
        }
    }
    return refused;
}
