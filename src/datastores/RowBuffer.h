#pragma once

#include <cstdint>
#include <memory>

#include "datastores/hashfile/HashFile.h"
#include "datastores/hashfile/RowCursor.h"
#include "foundation/StringList.h"
#include "foundation/TextString.h"

// Where the figures of a buffer's statistics go; a null target is not wanted.
struct RowBufferStatTargets {
    TextString* slotsUsed = nullptr;
    TextString* largestChain = nullptr;
    TextString* chain = nullptr;
    TextString* fileSize = nullptr;
    TextString* freeBlocks = nullptr;
    TextString* free = nullptr;
    TextString* largestFree = nullptr;
    TextString* fileIo = nullptr;
    TextString* inserts = nullptr;
    TextString* updates = nullptr;
    TextString* deletes = nullptr;
};

class HashFileException;

// Sets the status (when not null) to "Buffer IO error: ", the failure's message and its file in
// brackets.
void ReportBufferFailure(TextString* status, const HashFileException& error);

// A named, typed row that a script fills, saves into its hash file and reads back. Operations
// report through an optional status text (null: nothing is reported): most set "OK" first and
// the failure text when they fail; none throws.
class OdbcStatement;

class RowBuffer {
public:
    // The name is kept trimmed and upper-cased. cacheKilobytes 0 means 100000 bytes, slots 0
    // means 1000. Throws HashFileException, "File not found" when an old or read-only file is
    // named and missing.
    RowBuffer(const TextString& name, const TextString& fileName, int mode, int cacheKilobytes,
              int slots);

    const TextString& GetName() const { return name; }
    HashFile& GetHashFile() { return *file; }
    const HashFile& GetHashFile() const { return *file; }
    // Flushes and closes the file (throws HashFileException).
    void Close() { file->Close(); }

    void AddField(const TextString& name, int type, const TextString& numberFormat, bool key,
                  TextString* status, const TextString& translateFrom,
                  const TextString& translateTo, const StringList* changes, bool noCase, bool like);
    // AddFieldsFrom, CopyFrom and Compare take the key fields, the others or, when neither is
    // asked for, both.
    void AddFieldsFrom(const RowBuffer& source, bool keys, bool nonKeys, TextString* status);
    void CopyFrom(const RowBuffer& source, bool keys, bool nonKeys, bool named, TextString* status);
    void ClearRow() { file->ClearRow(); }
    void Flush(TextString* status);
    void SetRowId(int32_t id, TextString* status);
    void SetFlag(int number, const TextString& value, TextString* status);
    void SetFieldText(const TextString& field, const TextString& value, TextString* status);
    // Sets the field to its type's empty form; the status tells of a field the buffer lacks.
    void EmptyField(const TextString& field, TextString* status);
    void Save(bool insert, bool update, bool force, TextString* status);
    void Delete(TextString* status);
    void Find(TextString* status);
    void Top(TextString* status);
    void Next(TextString* status);
    void Compare(const RowBuffer& other, bool keys, bool nonKeys, bool named, StringList* nonEqual,
                 TextString* status);
    void Info(StringList* fields, TextString* slots, TextString* cache, TextString* maxCache,
              TextString* rows);
    void Stat(const RowBufferStatTargets& targets, TextString* status);
    // The row as the lines of a dump, without a line end after the last.
    void Dump(TextString& text) const;
    void ExportField(const TextString& field, const TextString& fileName, bool append,
                     bool makeDirectories, TextString* status);
    void ImportField(const TextString& field, const TextString& fileName, int offset, int maxLength,
                     TextString* status);

    // Fills the buffer from the statement's result rows: columns go to the fields of their
    // names (named) or to the fields in order. Without all one row is fetched (and saved only
    // when maxRows is above 1); with all every row, or at most maxRows above 0, is inserted.
    // Reports "OK", "EOT" when no row came, or the failure.
    void FetchOdbc(OdbcStatement& statement, bool named, bool all, int maxRows, bool force,
                   TextString* status);

    // Readings for the buffer functions; a field that is not defined answers false, an empty
    // text or 0.
    bool IsFieldNull(const char* field) const;
    bool IsKeyField(const char* field) const;
    void GetFieldText(const char* field, TextString& out) const;
    void GetFieldFormat(const char* field, TextString& out) const;
    int GetFieldSize(const char* field) const;
    // Flag 1-4: its character, a blank when unset; empty for another number.
    void GetFlag(int number, TextString& out) const;
    int32_t GetRowId() const { return file->GetRowId(); }

    // The field's stored form for a message; false and the error text when it is not defined.
    bool GetFieldBytes(const char* field, TextString& bytes, TextString& error) const;
    bool SetFieldBytes(const void* bytes, int length, const char* field, TextString& error);

private:
    // The field of that name, with "OK" in the status; null, and the status telling so, when
    // the buffer has none.
    HashField* FindFieldReporting(const TextString& field, TextString* status);
    void AddChanges(HashField& field, const StringList& changes, bool noCase, TextString* status);
    // "name;TYPE;KEY|NONKEY;LIKE|NOLIKE;"
    static void DescribeField(const HashField& field, TextString& line);

    TextString name;
    std::unique_ptr<HashFile> file;
    std::unique_ptr<RowCursor> cursor;
    bool endOfScan = false;
};
