#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datastores/hashfile/BlockCache.h"
#include "datastores/hashfile/BlockFile.h"
#include "datastores/hashfile/HashField.h"
#include "datastores/hashfile/HashFileHeader.h"
#include "datastores/hashfile/HashFileStatistics.h"
#include "datastores/hashfile/HashKeyIndex.h"
#include "foundation/TextString.h"

class RowCursor;

// A file of keyed records over typed fields. Its fields hold the current row; records are
// found through a table of hash chains on the key fields and kept in a list in insertion
// order; an index of the keys in memory stands in for the walks of the chains. The header, the slot
// table and the field definitions live in memory and are written by Flush; records go through a
// bounded block cache. Every failure is thrown as HashFileException with the file's name as detail.
class HashFile {
public:
    // cacheSize in bytes; slots is the table size of a file that has none yet (at least 10).
    HashFile(uint32_t cacheSize, const TextString& fileName, int mode, uint32_t slots);
    HashFile(const HashFile&) = delete;
    HashFile& operator=(const HashFile&) = delete;
    // Closes the file; a failure then is lost (call Close first to learn of it).
    ~HashFile();

    // Flushes and closes the file; a temporary file is removed. Later calls do nothing.
    void Close();

    // ---- Field definitions ----

    void AddField(const TextString& name, int type, bool key, const TextString& translateFrom,
                  const TextString& translateTo, const TextString& numberFormat, bool like);
    // Adds fields like the source's key fields, non-key fields or both.
    void AddFieldsLike(const HashFile& source, bool keys, bool nonKeys);
    HashField* FindField(const char* name) const;
    // 1-based; null outside the range.
    HashField* GetField(int ordinal) const;
    int GetFieldCount() const { return static_cast<int>(fields.size()); }

    // Writes the definitions (once), the slot table, the header and the changed blocks.
    void Flush();

    // ---- The current row and the records ----

    void ClearRow();
    void SetRowId(int32_t id) { rowId = id; }
    int32_t GetRowId() const { return rowId; }
    // index 0-3; character 0 unsets the flag.
    void SetFlag(int index, char character);
    char GetFlag(int index) const;

    // Inserts the current row; false when a record with its keys exists, unless force inserts
    // it without looking for the keys.
    bool SaveInsert(bool forceInsert);
    // Replaces the record with the current row's keys, or inserts when allowed.
    bool SaveUpdate(bool allowInsert, bool& inserted);
    // Removes the record with the current row's keys; the row keeps its values.
    bool Delete();
    // Loads the record with the current row's keys into the row.
    bool Find();

    void GetStatistics(HashFileStatistics& statistics);
    uint32_t GetFirstRecord() const { return header.firstRecord; }
    uint32_t GetSlotCount() const { return header.slots; }
    uint32_t GetRecordCount() const { return header.recordCount; }
    uint32_t GetDeleteCount() const { return deletes; }
    // No walk of the records can meet more than the file counts, nor more than its space holds.
    uint32_t WalkLimit() const;

    // The next field of this row after the given one (from the first when null) whose value
    // differs from the other row's, pairing fields by name or by position; null when none.
    HashField* CompareRows(const HashFile& other, const HashField* after, bool keys, bool nonKeys,
                           bool named) const;
    // Sets this row's fields from the other row's. A value a field cannot hold (a text that is
    // no number in a number field, a number beyond it) is refused and the field keeps its own;
    // the first field so refused is returned, null when every value was taken.
    const HashField* CopyRowFrom(const HashFile& other, bool keys, bool nonKeys, bool named);

    // ---- Cursors and figures ----

    // Loads the record at the offset into the current row; gives its successor in insertion
    // order.
    void LoadRecordAt(uint32_t offset, uint32_t& next);
    void AttachCursor(RowCursor* cursor) { cursors.push_back(cursor); }
    void DetachCursor(RowCursor* cursor);

    int GetCacheMemory() const { return cache.GetPageCount() * CachePage::kCountedSize; }
    uint32_t GetCacheSize() const { return cache.GetCacheSize(); }
    int GetCachePageLimit() const { return cache.GetPageLimit(); }
    const TextString& GetFileName() const { return file.GetName(); }
    int GetMode() const { return file.GetMode(); }

    // Bytes of the logical space, through the cache.
    void ReadBytes(uint32_t offset, void* out, uint32_t count) { cache.Read(offset, out, count); }
    void WriteBytes(uint32_t offset, const void* in, uint32_t count);

private:
    struct Links {
        uint32_t size = 0;
        uint32_t chainNext = 0;
        uint32_t chainPrevious = 0;
        uint32_t orderNext = 0;
        uint32_t orderPrevious = 0;
    };

    [[noreturn]] void Fail(const char* message) const;
    void LoadHeader();
    void LoadDefinitions();
    void LoadSlotTable(uint32_t slots);
    void StoreDefinitions();
    void CheckDefinitionsOpen() const;
    void CheckWritable() const;
    void CheckKeys() const;

    uint32_t ReadWord(uint32_t offset);
    void WriteWord(uint32_t offset, uint32_t value);
    void CheckRange(uint32_t offset, uint64_t length) const;
    Links ReadLinks(uint32_t offset);
    Links ReadRecord(uint32_t offset);
    uint32_t BuildImage();
    // Calls visit(field, length, bytes) with each field and its entry of the image (length -1
    // for a null value or a missing entry) while it returns true; false when it stopped.
    template <class Visit>
    bool VisitEntries(Visit visit) const;
    bool KeysMatch() const;
    void LoadImage();
    // Where the row's keys lead: the slot of their chain and their hash in the key index.
    struct RowKey {
        uint32_t slot;
        uint32_t hash;
    };
    RowKey KeyOfRow() const;
    uint32_t KeySlot() const;
    uint32_t RowKeyHash() const;
    uint32_t ImageKeyHash() const;
    void IndexSlot(uint32_t slot);
    uint32_t FindInChain(const RowKey& key);
    uint32_t Allocate(uint32_t size);
    // Takes space at the end of the used space.
    uint32_t ExtendSpace(uint32_t size);
    void Release(uint32_t offset, uint32_t size);
    void Insert(const RowKey& key);
    void Replace(uint32_t offset, const RowKey& key);
    void Remove(uint32_t offset, const RowKey& key);
    void MoveCursors(uint32_t from, uint32_t to);

    uint32_t transfers = 0;
    uint32_t inserts = 0;
    uint32_t deletes = 0;
    uint32_t updates = 0;
    BlockFile file;
    BlockCache cache;
    HashFileHeader header;
    std::vector<uint32_t> slotTable;
    HashKeyIndex keyIndex;
    std::vector<std::pair<uint32_t, uint32_t>> chainKeys;
    std::vector<std::unique_ptr<HashField>> fields;
    bool closed = false;
    int32_t rowId = 0;
    char flags[4] = {0, 0, 0, 0};
    std::vector<uint8_t> image;
    uint32_t imageOffset = 0;
    std::vector<RowCursor*> cursors;
};
