/*
 * Puts a HashFile, its current row and one scan cursor behind calls that report through an
 * optional status text. Most operations set the status to OK, pass the work to the file, and
 * overwrite the status when the file throws or refuses. Failures while opening are not turned into
 * a status but leave the constructor as exceptions. Top and Next share the cursor and the
 * end-of-scan flag, while the other calls work on fields and the current row directly. The getters
 * near the end take no status and answer an unknown field with false, zero or empty text.
 */
#include "datastores/RowBuffer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "datastores/hashfile/HashFileException.h"
#include "foundation/ExternalFile.h"
#include "foundation/TextItem.h"

namespace {

// These stand in for a cache size or slot count of zero or less. The cache default is in bytes,
// whereas callers give their size in kilobytes.
constexpr uint32_t kDefaultCacheSize = 100000;
constexpr uint32_t kDefaultSlots = 1000;

// A null status means that the caller wants no report, so the message is dropped.
void Report(TextString* status, const char* text) {
    if (status) {
        status->Assign(text);
    }
}

// A message "File not found" with the detail "a.dat" becomes "Buffer IO error: File not found
// [a.dat]".
void ReportIoError(TextString* status, const char* message, const char* detail) {
    if (status) {
        status->Assign("Buffer IO error: ");
        status->Append(message);
        status->Append(" [");
        status->Append(detail);
        status->Append("]");
    }
}

void ReportField(TextString* status, const char* before, const TextString& field,
                 const char* after) {
    if (status) {
        status->Assign(before);
        status->Append(field);
        status->Append(after);
    }
}

// Each number is optional in the same way as a status. The target is cleared first because
// AppendInt64 adds to the text already there.
void SetNumber(TextString* target, int64_t value) {
    if (target) {
        target->Clear();
        target->AppendInt64(value);
    }
}

// The modes that need an existing file are checked before the HashFile is built, so a missing one
// is reported by name; an empty file name skips the check. The cache size is widened to 64 bits
// before it is multiplied: 64 gives 65536 bytes, while 4194304 would give 4294967296, one more
// than 32 bits hold, and becomes 4294967295.
std::unique_ptr<HashFile> OpenFile(const TextString& fileName, int mode, int cacheKilobytes,
                                   int slots) {
    if ((mode == kOldMode || mode == kReadOnlyMode) && fileName.IsNotEmpty()) {
        struct stat status;
        if (::stat(fileName.GetText(), &status) != 0) {
            throw HashFileException("File not found", fileName.GetText());
        }
    }
    // A cache of 4 GB or more is held to the largest size in 32 bits.
    const uint32_t cacheSize =
        cacheKilobytes > 0
            ? static_cast<uint32_t>(std::min<int64_t>(int64_t{cacheKilobytes} * 1024, UINT32_MAX))
            : kDefaultCacheSize;
    return std::make_unique<HashFile>(cacheSize, fileName, mode,
                                      slots > 0 ? static_cast<uint32_t>(slots) : kDefaultSlots);
}

// Trims and upper-cases a copy, so " ab " names the buffer "AB" and the caller's text is
// unchanged.
TextString BufferName(const TextString& name) {
    TextString trimmed(name);
    trimmed.Trim();
    trimmed.MakeUpper();
    return trimmed;
}

}  // namespace

void ReportBufferFailure(TextString* status, const HashFileException& error) {
    ReportIoError(status, error.GetMessage(), error.GetDetail());
}

// The cursor refers to *file, so the class must declare file before cursor: members are
// initialised in declaration order, whatever the order written here.
RowBuffer::RowBuffer(const TextString& newName, const TextString& fileName, int mode,
                     int cacheKilobytes, int slots)
    : name(BufferName(newName)),
      file(OpenFile(fileName, mode, cacheKilobytes, slots)),
      cursor(std::make_unique<RowCursor>(*file)) {}

// The change list is applied only once the field has been added. A bad line in it therefore sets
// an error status although the field itself already exists.
void RowBuffer::AddField(const TextString& newName, int type, const TextString& numberFormat,
                         bool key, TextString* status, const TextString& translateFrom,
                         const TextString& translateTo, const StringList* changes, bool noCase,
                         bool like) {
    Report(status, "OK");
    try {
        file->AddField(newName, type, key, translateFrom, translateTo, numberFormat, like);
    } catch (const HashFileException& error) {
        ReportBufferFailure(status, error);
        return;
    }
    if (changes) {
        // Fields are numbered from 1, so the field count is also the number of the field just
        // added.
        AddChanges(*file->GetField(file->GetFieldCount()), *changes, noCase, status);
    }
}

// Each line is "from=to"; either side may be quoted. A pair added under NOCASE ignores case.
void RowBuffer::AddChanges(HashField& field, const StringList& changes, bool noCase,
                           TextString* status) {
    TextString line;
    TextString token;
    TextString rest;
    // The cast is unchecked: the list must hold TextItem objects and nothing else.
    for (auto* item = static_cast<TextItem*>(changes.GetFirst()); item;
         item = static_cast<TextItem*>(item->GetNext())) {
        line = item->GetText();
        line.Trim();
        if (line.IsEmpty()) {
            continue;
        }
        // The line is split in a copy because the error message below quotes it whole. For "a=b"
        // the token becomes "a" and the rest "=b", from which the equal sign is then deleted.
        rest = line;
        rest.TakeToken(token, '=', false, nullptr, nullptr);
        rest.Trim();
        if (rest.GetAt(0) != '=') {
            ReportField(status, "Missing equal sign in CHANGE list line: ", line, "");
            // Reading stops at the first bad line, but the pairs added before it stay in the
            // field.
            return;
        }
        rest.DeleteLeft(1);
        rest.RemoveQuotes(true);
        // The last argument asks for the opposite of noCase, hence the negation.
        field.AddChange(token, rest, !noCase);
    }
}

void RowBuffer::AddFieldsFrom(const RowBuffer& source, bool keys, bool nonKeys,
                              TextString* status) {
    Report(status, "OK");
    // Choosing neither kind means both, a rule that CopyFrom and Compare follow too.
    if (!keys && !nonKeys) {
        keys = nonKeys = true;
    }
    try {
        file->AddFieldsLike(*source.file, keys, nonKeys);
    } catch (const HashFileException& error) {
        ReportBufferFailure(status, error);
    }
}

void RowBuffer::CopyFrom(const RowBuffer& source, bool keys, bool nonKeys, bool named,
                         TextString* status) {
    Report(status, "OK");
    if (!keys && !nonKeys) {
        keys = nonKeys = true;
    }
    // The result is the field that refused its value, or null when there was none, so a non-null
    // pointer is the failure case here.
    if (const HashField* refused = file->CopyRowFrom(*source.file, keys, nonKeys, named)) {
        ReportField(status, "Value does not fit field \"", refused->GetName(), "\"");
    }
}

void RowBuffer::Flush(TextString* status) {
    Report(status, "OK");
    try {
        file->Flush();
    } catch (const HashFileException& error) {
        ReportBufferFailure(status, error);
    }
}

void RowBuffer::SetRowId(int32_t id, TextString* status) {
    Report(status, "OK");
    file->SetRowId(id);
}

// Callers count flags from 1 and the file from 0. Only the first character of the value counts,
// and a blank is stored as 0, which GetFlag and Dump turn back into a blank. The number is not
// checked here; an exception from the file becomes the status.
void RowBuffer::SetFlag(int number, const TextString& value, TextString* status) {
    Report(status, "OK");
    const char first = value.GetAt(0);
    try {
        file->SetFlag(number - 1, first == ' ' ? 0 : first);
    } catch (const HashFileException& error) {
        ReportBufferFailure(status, error);
    }
}

// Sets the status for both outcomes, so a caller only has to test the pointer and must not report
// OK itself.
HashField* RowBuffer::FindFieldReporting(const TextString& field, TextString* status) {
    Report(status, "OK");
    HashField* target = file->FindField(field.GetText());
    if (!target) {
        ReportField(status, "Field \"", field, "\" not found");
    }
    return target;
}

void RowBuffer::EmptyField(const TextString& field, TextString* status) {
    if (HashField* target = FindFieldReporting(field, status)) {
        target->SetEmpty();
    }
}

void RowBuffer::SetFieldText(const TextString& field, const TextString& value, TextString* status) {
    HashField* target = FindFieldReporting(field, status);
    if (!target) {
        return;
    }
    // A number or time beyond what the field holds is refused: the field keeps its value.
    if (!target->SetText(value)) {
        ReportField(status, "Value does not fit field \"", field, "\"");
    }
}

// With update chosen, SaveUpdate does the work and is told whether it may insert as well.
// SaveInsert is used only for insert alone, and only there does force have an effect.
void RowBuffer::Save(bool insert, bool update, bool force, TextString* status) {
    Report(status, "OK");
    // Choosing neither action means both: update the row, or insert it.
    if (!insert && !update) {
        insert = update = true;
    }
    try {
        if (update) {
            bool inserted = false;
            if (!file->SaveUpdate(insert, inserted)) {
                Report(status, "Row not found");
            } else if (inserted) {
                // Tells the caller that a new row was added; an update of an existing row leaves
                // the status at OK.
                Report(status, "INSERTED");
            }
            return;
        }
        if (!file->SaveInsert(force)) {
            Report(status, "Row not found");
        }
    } catch (const HashFileException& error) {
        ReportBufferFailure(status, error);
    }
}

void RowBuffer::Delete(TextString* status) {
    Report(status, "OK");
    try {
        file->Delete();
    } catch (const HashFileException& error) {
        ReportBufferFailure(status, error);
    }
}

void RowBuffer::Find(TextString* status) {
    Report(status, "OK");
    try {
        // A row that is not there is an ordinary false result with its own message, while a
        // failure of the file arrives as an exception.
        if (!file->Find()) {
            Report(status, "Buffer row not found in external file");
        }
    } catch (const HashFileException& error) {
        ReportBufferFailure(status, error);
    }
}

void RowBuffer::Top(TextString* status) {
    Report(status, "OK");
    cursor->Rewind();
    // Without this reset, Next would go on answering EOF after the cursor was rewound.
    endOfScan = false;
}

// Ends in one of three ways: a row with status OK, an error, or EOF. An error returns before the
// end-of-scan flag is set, so a later call tries the cursor again.
void RowBuffer::Next(TextString* status) {
    Report(status, "OK");
    try {
        // Once the end was reached the cursor is not advanced any more, and each further call
        // answers EOF until Top is called.
        if (!endOfScan && cursor->Next()) {
            return;
        }
    } catch (const HashFileException& error) {
        ReportBufferFailure(status, error);
        return;
    }
    endOfScan = true;
    Report(status, "EOF");
    // The row is cleared so that no values of the last row read can be taken for a current one.
    file->ClearRow();
}

// Gives name, type, key and like marks, each ended by a semicolon, as in "name;type;KEY;NOLIKE;".
// The assignment replaces the old text, so Compare and Info can reuse one line for all fields.
void RowBuffer::DescribeField(const HashField& field, TextString& line) {
    line = field.GetName();
    line.Append(";");
    line.Append(HashFieldTypeName(field.GetType()));
    line.Append(field.IsKey() ? ";KEY;" : ";NONKEY;");
    line.Append(field.IsLike() ? "LIKE;" : "NOLIKE;");
}

void RowBuffer::Compare(const RowBuffer& other, bool keys, bool nonKeys, bool named,
                        StringList* nonEqual, TextString* status) {
    Report(status, "OK");
    if (nonEqual) {
        // Cleared before comparing, so that equal rows leave an empty list and not the result of
        // an earlier call.
        nonEqual->Clear();
    }
    if (!keys && !nonKeys) {
        keys = nonKeys = true;
    }
    TextString line;
    const HashField* field = nullptr;
    // CompareRows resumes after the field handed to it: null starts the search, each differing
    // field is passed back in, and a null result ends the loop.
    while ((field = file->CompareRows(*other.file, field, keys, nonKeys, named))) {
        Report(status, "NONEQUAL");
        if (!nonEqual) {
            // Without a list to fill, the first difference settles the answer.
            return;
        }
        DescribeField(*field, line);
        nonEqual->AddString(line.GetText());
    }
}

// Every target may be null, and only those given are filled in.
void RowBuffer::Info(StringList* fields, TextString* slots, TextString* cache, TextString* maxCache,
                     TextString* rows) {
    if (fields) {
        fields->Clear();
        TextString line;
        for (int i = 1; i <= file->GetFieldCount(); ++i) {
            DescribeField(*file->GetField(i), line);
            fields->AddString(line.GetText());
        }
    }
    SetNumber(slots, file->GetSlotCount());
    // Adding 512 rounds bytes to the nearest kilobyte: 1535 gives 1 and 1536 gives 2.
    SetNumber(cache, (int64_t{file->GetCacheMemory()} + 512) / 1024);
    SetNumber(maxCache, file->GetCacheSize());
    SetNumber(rows, file->GetRecordCount());
}

void RowBuffer::Stat(const RowBufferStatTargets& targets, TextString* status) {
    Report(status, "OK");
    HashFileStatistics statistics;
    // The numbers are gathered completely before a target is touched, so a failure leaves all
    // targets as they were.
    try {
        file->GetStatistics(statistics);
    } catch (const HashFileException& error) {
        ReportBufferFailure(status, error);
        return;
    }
    SetNumber(targets.slotsUsed, statistics.slotsUsed);
    SetNumber(targets.largestChain, statistics.longestChain);
    // The average number of records per used slot, rounded down: 7 records in 2 slots give 3. A
    // file with no used slot gives 0 and avoids a division by zero.
    SetNumber(targets.chain,
              statistics.slotsUsed == 0 ? 0 : statistics.records / statistics.slotsUsed);
    SetNumber(targets.fileSize, statistics.endOfSpace);
    SetNumber(targets.freeBlocks, statistics.freeBlocks);
    SetNumber(targets.free, statistics.freeBytes);
    SetNumber(targets.largestFree, statistics.largestFree);
    SetNumber(targets.fileIo, statistics.blockTransfers);
    SetNumber(targets.inserts, statistics.inserts);
    SetNumber(targets.updates, statistics.updates);
    SetNumber(targets.deletes, statistics.deletes);
}

void RowBuffer::Dump(TextString& text) const {
    text.Assign("--- Contents of buffer '");
    text.Append(name);
    text.Append("' ---\n    ROW ID = ");
    text.AppendNumber(file->GetRowId());
    text.Append(", ROW FLAGS = '");
    for (int i = 0; i < 4; ++i) {
        const char flag = file->GetFlag(i);
        text.AppendChar(flag == 0 ? ' ' : flag);
        // The separator closes one quoted flag and opens the next, and the fourth flag gets the
        // closing quote and the line end. Flags A, 0, 0 and B come out as 'A', ' ', ' ', 'B'.
        text.Append(i < 3 ? "', '" : "'\n");
    }
    TextString value;
    for (int i = 1; i <= file->GetFieldCount(); ++i) {
        const HashField& field = *file->GetField(i);
        field.GetText(value);
        text.Append("    ");
        text.Append(field.GetName());
        text.Append(" = ");
        text.Append(value);
        text.Append(" (");
        text.Append(HashFieldTypeName(field.GetType()));
        text.Append(field.IsLike() ? ",LIKE" : "");
        text.Append(field.IsKey() ? ",KEY" : "");
        text.Append(")\n");
    }
    // Takes off the last line end, which is the one after the flags when the buffer has no fields.
    text.DeleteRight(1);
}

void RowBuffer::ExportField(const TextString& field, const TextString& fileName, bool append,
                            bool makeDirectories, TextString* status) {
    const HashField* source = file->FindField(field.GetText());
    if (!source) {
        ReportField(status, "Field \"", field, "\" not defined");
        return;
    }
    Report(status, "OK");
    TextString bytes;
    // Takes the field's raw bytes, not the formatted text that Dump shows.
    source->GetRaw(bytes);
    try {
        ExternalFile(fileName.GetText()).WriteBytes(bytes, append, makeDirectories);
    } catch (const ExternalFileException& error) {
        // External files throw their own exception type, which is given the same "Buffer IO error"
        // form as failures of the buffer's file.
        ReportIoError(status, error.GetErrorText(), error.GetFileName());
    }
}

void RowBuffer::ImportField(const TextString& field, const TextString& fileName, int offset,
                            int maxLength, TextString* status) {
    HashField* target = file->FindField(field.GetText());
    if (!target) {
        ReportField(status, "Field \"", field, "\" not defined");
        return;
    }
    Report(status, "OK");
    TextString bytes;
    try {
        ExternalFile(fileName.GetText()).ReadBytes(bytes, offset, maxLength);
    } catch (const ExternalFileException& error) {
        ReportIoError(status, error.GetErrorText(), error.GetFileName());
        // The field is set only after the whole read has succeeded, so a failed read leaves its
        // value alone.
        return;
    }
    if (!target->SetRaw(bytes.GetText(), bytes.GetLength())) {
        // Together with the field name this reads: Cannot set field "F" to the binary value read
        // from the file "x.bin".
        TextString after("\" to the binary value read from the file \"");
        after.Append(fileName);
        after.Append("\"");
        ReportField(status, "Cannot set field \"", field, after.GetText());
    }
}

// False also stands for an unknown field, so it does not prove that the field exists and has a
// value.
bool RowBuffer::IsFieldNull(const char* field) const {
    const HashField* found = file->FindField(field);
    return found && found->IsNull();
}

bool RowBuffer::IsKeyField(const char* field) const {
    const HashField* found = file->FindField(field);
    return found && found->IsKey();
}

void RowBuffer::GetFieldText(const char* field, TextString& out) const {
    const HashField* found = file->FindField(field);
    if (found) {
        found->GetText(out);
    } else {
        // Clearing keeps a value from an earlier call from passing as this field's; an unknown
        // field thus looks like one with empty text.
        out.Clear();
    }
}

void RowBuffer::GetFieldFormat(const char* field, TextString& out) const {
    const HashField* found = file->FindField(field);
    out.Assign(found ? HashFieldTypeName(found->GetType()) : "");
}

int RowBuffer::GetFieldSize(const char* field) const {
    const HashField* found = file->FindField(field);
    return found ? found->GetRawLength() : 0;
}

void RowBuffer::GetFlag(int number, TextString& out) const {
    // Numbers 1 to 4 map to the file's flags 0 to 3. Any other number gives empty text, whereas a
    // flag that is not set gives one blank.
    if (number < 1 || number > 4) {
        out.Clear();
        return;
    }
    const char flag = file->GetFlag(number - 1);
    out.Clear();
    out.AppendChar(flag == 0 ? ' ' : flag);
}

// The error text is written only when the field is unknown. A false from GetRaw leaves it as it
// was, so callers must go by the result and not by the text.
bool RowBuffer::GetFieldBytes(const char* field, TextString& bytes, TextString& error) const {
    const HashField* found = file->FindField(field);
    if (!found) {
        ReportField(&error, "Buffer field \"", field, "\" not defined");
        return false;
    }
    return found->GetRaw(bytes);
}

bool RowBuffer::SetFieldBytes(const void* bytes, int length, const char* field, TextString& error) {
    HashField* found = file->FindField(field);
    if (!found) {
        ReportField(&error, "Buffer field \"", field, "\" not defined");
        return false;
    }
    // As in GetFieldBytes, a refusal by the field itself returns false without an error text.
    return found->SetRaw(bytes, length);
}
