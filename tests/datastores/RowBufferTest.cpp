/*
 * Exercises named row buffers backed by a keyed file, mostly through the status text that each
 * call writes. A RowBufferSet opens buffers by name; fields are defined first, then rows are
 * filled in memory and moved to and from the file by Save, Find, Next and Delete. The fixture
 * opens one buffer, "orders", with an integer key "id" and a text field "name", and the tests
 * share a single status variable, so a check holds for the last call that wrote to it.
 */
#include "datastores/RowBuffer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "datastores/RowBufferSet.h"
#include "support/TempDirectory.h"

namespace {

class RowBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The leading blank and lower case are deliberate: the lookups by name rely on them being
        // normalised. With zeros for the two sizes, Info later reports 1000 slots and a cache
        // limit of 100000.
        buffer = set.Open(" orders", path.c_str(), kNewMode, 0, 0, &status);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null buffer.
        ASSERT_NE(buffer, nullptr);
        buffer->AddField("id", kIntegerField, "", true, &status, "", "", nullptr, false, false);
        buffer->AddField("name", kCharField, "", false, &status, "", "", nullptr, false, true);
    }
    void SetRow(const char* id, const char* name) {
        buffer->SetFieldText("id", id, &status);
        buffer->SetFieldText("name", name, &status);
    }
    // With insert and update both false, Save may do either. Setting one of them limits it to that
    // action, and force lifts the limit for an insert that meets an existing row.
    std::string Saved(bool insert, bool update, bool force = false) {
        buffer->Save(insert, update, force, &status);
        return status.GetText();
    }

    // Declared first and so destroyed last: the set goes away before the directory that holds its
    // file.
    TempDirectory directory;
    std::string path = directory.Path("orders.hsh");
    RowBufferSet set;
    // Obtained from the set and given back through set.Close; the tests do not delete it.
    RowBuffer* buffer = nullptr;
    TextString status;
};

TEST_F(RowBufferTest, NamesAreTrimmedAndUpperCased) {
    EXPECT_EQ(set.Find("ORDERS"), buffer);
    EXPECT_EQ(set.Find("Orders\t"), buffer);
    EXPECT_EQ(set.Find(" \torders "), buffer);
    EXPECT_EQ(set.Find("ORDER"), nullptr);
    // Only blanks at the ends are trimmed, so one inside the name makes a different name.
    EXPECT_EQ(set.Find("ORDERS S"), nullptr);
    // Opening a name that is already open returns the existing buffer, even with another mode and
    // an empty path.
    EXPECT_EQ(set.Open("orders", "", kOldMode, 0, 0, &status), buffer);
    EXPECT_STREQ(buffer->GetName().GetText(), "ORDERS");
}

TEST_F(RowBufferTest, SaveReportsWhatItDid) {
    SetRow("1", "one");
    EXPECT_EQ(Saved(false, false), "INSERTED");
    SetRow("1", "uno");
    EXPECT_EQ(Saved(false, false), "OK");
    SetRow("2", "two");
    // Key 2 is not in the file and only an update is allowed, so nothing is written.
    EXPECT_EQ(Saved(false, true), "Row not found");
    SetRow("1", "eins");
    // Key 1 exists while only an insert is allowed; the status is the same text as for a refused
    // update.
    EXPECT_EQ(Saved(true, false), "Row not found");
    EXPECT_EQ(Saved(true, false, true), "OK");
    buffer->Delete(&status);
    EXPECT_STREQ(status.GetText(), "OK");
    buffer->Delete(&status);
    // The row is already gone by now: deleting a missing row counts as success, while Find below
    // reports it.
    buffer->Delete(&status);
    EXPECT_STREQ(status.GetText(), "OK");
    buffer->Find(&status);
    EXPECT_STREQ(status.GetText(), "Buffer row not found in external file");
    buffer->SetFieldText("none", "x", &status);
    EXPECT_STREQ(status.GetText(), "Field \"none\" not found");
}

TEST_F(RowBufferTest, NextReportsTheEndUntilTop) {
    SetRow("1", "one");
    Saved(false, false);
    // Top stands before the first row, so a Next is needed to fetch that row.
    buffer->Top(&status);
    buffer->Next(&status);
    EXPECT_STREQ(status.GetText(), "OK");
    TextString text;
    buffer->GetFieldText("name", text);
    EXPECT_STREQ(text.GetText(), "one");
    buffer->Next(&status);
    EXPECT_STREQ(status.GetText(), "EOF");
    // Reaching the end also clears the fields, so the last row's values do not linger.
    EXPECT_TRUE(buffer->IsFieldNull("id"));
    SetRow("2", "two");
    Saved(false, false);
    // The end is sticky: a row saved after it was reached is not delivered until Top starts the
    // walk again.
    buffer->Next(&status);
    EXPECT_STREQ(status.GetText(), "EOF");
    buffer->Top(&status);
    buffer->Next(&status);
    buffer->Next(&status);
    EXPECT_STREQ(status.GetText(), "OK");
    buffer->GetFieldText("name", text);
    EXPECT_STREQ(text.GetText(), "two");
}

// A script keeps one STATUS variable across statements, so every operation that succeeds says
// "OK" over the failure an earlier one left there.
TEST_F(RowBufferTest, AnOperationThatSucceedsReportsOkOverAnEarlierFailure) {
    SetRow("1", "one");
    Saved(false, false);
    RowBuffer* other = set.Open("other", "", kTemporaryMode, 0, 0, &status);
    const std::string exported = directory.Path("name.bin");
    // The entries run in this order and build on each other: FIELDS FROM gives the empty buffer
    // "other" its fields before COPY fills them.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"OPEN of an open buffer", [&] { set.Open("other", "", kOldMode, 0, 0, &status); }},
        {"FIELDS FROM", [&] { other->AddFieldsFrom(*buffer, false, false, &status); }},
        {"FIELD",
         [&] {
             other->AddField("extra", kCharField, "", false, &status, "", "", nullptr, false,
                             false);
         }},
        {"COPY", [&] { other->CopyFrom(*buffer, false, false, true, &status); }},
        {"SET BUFFERID", [&] { buffer->SetRowId(42, &status); }},
        {"SET BUFFERFLAG", [&] { buffer->SetFlag(2, "x", &status); }},
        {"SET", [&] { buffer->SetFieldText("name", "uno", &status); }},
        {"FLUSH", [&] { buffer->Flush(&status); }},
        {"NEXT",
         [&] {
             // A null status keeps Top silent, so the "OK" checked afterwards can only come from
             // Next.
             buffer->Top(nullptr);
             buffer->Next(&status);
         }},
        {"STAT", [&] { buffer->Stat(RowBufferStatTargets(), &status); }},
        {"EXPORT", [&] { buffer->ExportField("name", exported.c_str(), false, false, &status); }},
    };
    for (const auto& [name, operation] : operations) {
        // Planting a failure before each operation catches one that succeeds without touching the
        // status.
        status.Assign("Row not found");
        operation();
        EXPECT_STREQ(status.GetText(), "OK") << name;
    }
}

TEST_F(RowBufferTest, FlagsIdsAndReadings) {
    // A flag holds one character, so "xyz" is stored as "x"; a flag that was not set reads as a
    // blank.
    buffer->SetFlag(2, "xyz", &status);
    buffer->SetRowId(42, &status);
    TextString text;
    buffer->GetFlag(2, text);
    EXPECT_STREQ(text.GetText(), "x");
    buffer->GetFlag(1, text);
    EXPECT_STREQ(text.GetText(), " ");
    // Flags are numbered 1 to 4, and 0 and 5 are the nearest indexes outside. Reading there gives
    // an empty text, writing there reports an error.
    for (const int outside : {0, 5}) {
        buffer->GetFlag(outside, text);
        EXPECT_STREQ(text.GetText(), "") << outside;
    }
    buffer->SetFlag(4, "w", &status);
    EXPECT_STREQ(status.GetText(), "OK");
    buffer->GetFlag(4, text);
    EXPECT_STREQ(text.GetText(), "w");
    for (const int outside : {0, 5}) {
        buffer->SetFlag(outside, "x", &status);
        EXPECT_EQ(std::string(status.GetText()),
                  "Buffer IO error: Flag index outside bounds [" + path + "]")
            << outside;
    }
    SetRow("7", "abc");
    // A text field's size follows its value, three bytes for "abc"; the integer takes four
    // whatever its value, and an unknown field gives 0.
    EXPECT_EQ(buffer->GetFieldSize("name"), 3);
    EXPECT_EQ(buffer->GetFieldSize("id"), 4);
    EXPECT_EQ(buffer->GetFieldSize("none"), 0);
    EXPECT_TRUE(buffer->IsKeyField("id"));
    buffer->GetFieldFormat("id", text);
    EXPECT_STREQ(text.GetText(), "INTEGER");

    buffer->Dump(text);
    EXPECT_STREQ(text.GetText(),
                 "--- Contents of buffer 'ORDERS' ---\n"
                 "    ROW ID = 42, ROW FLAGS = ' ', 'x', ' ', 'w'\n"
                 "    id = 7 (INTEGER,KEY)\n"
                 "    name = abc (CHAR,LIKE)");
    // The id and the flags are stored with the row and come back with it.
    const std::string dumped = text.GetText();
    EXPECT_EQ(Saved(false, false), "INSERTED");
    // Clearing the row and setting only the key leaves Find to bring back the name, the row id and
    // the flags, which the equal dumps prove.
    buffer->ClearRow();
    buffer->SetFieldText("id", "7", &status);
    buffer->Find(&status);
    buffer->Dump(text);
    EXPECT_EQ(text.GetText(), dumped);
}

TEST_F(RowBufferTest, ChangeListsReplaceInTheField) {
    // Reading the list stops at the first line without an equal sign. The pairs before it stay in
    // force and the blank line is skipped, but "late=never" after it has no effect, so "late"
    // survives in the text.
    StringList changes;
    changes.AddString("St=Street");
    // Quotes let a pair contain blanks, and the two characters \t in the list become a real tab in
    // the stored value.
    changes.AddString("\"a b\" = \"x\\ty\"");
    changes.AddString("  ");
    changes.AddString(" no equal sign ");
    changes.AddString("late=never");
    buffer = set.Open("addresses", "", kTemporaryMode, 0, 0, &status);
    buffer->AddField("street", kCharField, "", false, &status, "", "", &changes, false, false);
    EXPECT_STREQ(status.GetText(), "Missing equal sign in CHANGE list line: no equal sign");
    buffer->SetFieldText("street", "Main St a b late", &status);
    TextString text;
    buffer->GetFieldText("street", text);
    EXPECT_STREQ(text.GetText(), "Main Street x\ty late");
    // Without NOCASE the pairs match case-sensitively.
    buffer->SetFieldText("street", "Main st", &status);
    buffer->GetFieldText("street", text);
    EXPECT_STREQ(text.GetText(), "Main st");
}

TEST_F(RowBufferTest, CompareAndCopyBetweenBuffers) {
    RowBuffer* other = set.Open("other", "", kTemporaryMode, 0, 0, &status);
    other->AddFieldsFrom(*buffer, false, false, &status);
    // This field exists in "other" alone, yet the comparison started from buffer still says "OK".
    other->AddField("extra", kCharField, "", false, &status, "", "", nullptr, false, false);
    SetRow("1", "one");
    other->CopyFrom(*buffer, false, false, true, &status);
    buffer->Compare(*other, false, false, true, nullptr, &status);
    EXPECT_STREQ(status.GetText(), "OK");
    other->SetFieldText("name", "two", &status);
    StringList nonEqual;
    buffer->Compare(*other, false, false, false, &nonEqual, &status);
    EXPECT_STREQ(status.GetText(), "NONEQUAL");
    ASSERT_EQ(nonEqual.GetCount(), 1);
    // Each entry names the field, then its format, whether it is a key and whether it has LIKE,
    // with a semicolon after every part.
    EXPECT_STREQ(static_cast<TextItem*>(nonEqual.GetFirst())->GetText(), "name;CHAR;NONKEY;LIKE;");
    // Seen from this side, "extra" has no counterpart in buffer. The list goes in still holding
    // one entry and has two afterwards.
    other->Compare(*buffer, false, false, false, &nonEqual, &status);
    EXPECT_EQ(nonEqual.GetCount(), 2);
    // KEYS copies the key fields alone.
    SetRow("2", "three");
    other->CopyFrom(*buffer, true, false, true, &status);
    TextString text;
    other->GetFieldText("id", text);
    EXPECT_STREQ(text.GetText(), "2");
    other->GetFieldText("name", text);
    // The copied row has the name "three", so "two" shows that the non-key field was left alone.
    EXPECT_STREQ(text.GetText(), "two");

    StringList fields;
    TextString slots;
    TextString cache;
    TextString maxCache;
    TextString rows;
    buffer->Info(&fields, &slots, &cache, &maxCache, &rows);
    EXPECT_EQ(fields.GetCount(), 2);
    EXPECT_STREQ(slots.GetText(), "1000");
    EXPECT_STREQ(maxCache.GetText(), "100000");
    // SetRow fills only the row in memory; the file counts a row after Save.
    EXPECT_STREQ(rows.GetText(), "0");
    // Asked again, it replaces what the outputs held.
    Saved(false, false);
    buffer->Info(&fields, &slots, &cache, &maxCache, &rows);
    // Still two fields, not four: the list was refilled and not extended.
    EXPECT_EQ(fields.GetCount(), 2);
    EXPECT_STREQ(slots.GetText(), "1000");
    EXPECT_STREQ(rows.GetText(), "1");
}

// INFO CACHE tells the memory of the cached pages in kilobytes, rounded: a full cache of 100
// pages of 8,220 bytes each is 803 KB.
TEST_F(RowBufferTest, InfoTellsTheCacheInUseInRoundedKilobytes) {
    // The limit is given in kilobytes but reported in bytes: 803 * 1024 = 822,272. That holds 100
    // pages (822,000 bytes) and not 101 (830,220).
    RowBuffer* big = set.Open("big", directory.Path("big.hsh").c_str(), kNewMode, 803, 0, &status);
    ASSERT_NE(big, nullptr);
    big->AddField("id", kIntegerField, "", true, &status, "", "", nullptr, false, false);
    big->AddField("text", kCharField, "", false, &status, "", "", nullptr, false, false);
    const std::string text(1000, 'x');
    // About two million bytes of text, more than twice the limit, so the cache is sure to fill.
    for (int id = 1; id <= 2000; ++id) {
        big->SetFieldText("id", std::to_string(id).c_str(), &status);
        big->SetFieldText("text", text.c_str(), &status);
        big->Save(true, false, false, &status);
        ASSERT_STREQ(status.GetText(), "OK");
    }
    TextString cache;
    TextString maxCache;
    big->Info(nullptr, nullptr, &cache, &maxCache, nullptr);
    EXPECT_STREQ(maxCache.GetText(), "822272");
    // 822,000 / 1024 is 802.7, so cutting off the fraction would give 802.
    EXPECT_STREQ(cache.GetText(), "803");
}

TEST_F(RowBufferTest, FieldsMoveToAndFromFiles) {
    const std::string six = directory.Path("six.bin");
    std::ofstream(six, std::ios::binary) << "123456";
    // Six bytes do not match the four of an integer field, so the import is refused.
    buffer->ImportField("id", six.c_str(), 0, 0, &status);
    EXPECT_EQ(std::string(status.GetText()),
              "Cannot set field \"id\" to the binary value read from the file \"" + six + "\"");
    EXPECT_FALSE(buffer->IsFieldNull("id"));
    buffer->ImportField("id", six.c_str(), 0, 0, nullptr);
    // Skips two bytes and takes three, which makes "345" out of "123456".
    buffer->ImportField("name", six.c_str(), 2, 3, &status);
    EXPECT_STREQ(status.GetText(), "OK");
    TextString text;
    buffer->GetFieldText("name", text);
    EXPECT_STREQ(text.GetText(), "345");
    // The directory "sub" does not exist yet, so the export has to create it.
    const std::string out = directory.Path("sub/name.bin");
    buffer->ExportField("name", out.c_str(), false, true, &status);
    EXPECT_STREQ(status.GetText(), "OK");
    EXPECT_EQ(ReadFileBytes(out), "345");
    buffer->ExportField("none", out.c_str(), false, true, &status);
    EXPECT_STREQ(status.GetText(), "Field \"none\" not defined");
    // The export above left the very message expected next; without this line an import that wrote
    // nothing would pass.
    status.Assign("stale");
    buffer->ImportField("none", six.c_str(), 0, 0, &status);
    EXPECT_STREQ(status.GetText(), "Field \"none\" not defined");
}

// A number beyond the field is reported and not stored: the field keeps its value.
TEST_F(RowBufferTest, AValueBeyondItsFieldIsRefused) {
    buffer->SetFieldText("id", "7", &status);
    EXPECT_STREQ(status.GetText(), "OK");
    // Above the largest 32-bit value, signed or unsigned. Cut down to 32 bits it would be stored
    // as 705032704.
    buffer->SetFieldText("id", "5000000000", &status);
    EXPECT_STREQ(status.GetText(), "Value does not fit field \"id\"");
    TextString text;
    buffer->GetFieldText("id", text);
    EXPECT_STREQ(text.GetText(), "7");
}

TEST_F(RowBufferTest, UnknownFieldsAreReportedNotGuessed) {
    // The stale text shows that an unknown field empties the output instead of leaving it as it
    // was.
    TextString text("stale");
    buffer->GetFieldText("none", text);
    EXPECT_STREQ(text.GetText(), "");
    text.Assign("stale");
    buffer->GetFieldFormat("none", text);
    EXPECT_STREQ(text.GetText(), "");
    // False here does not mean that the field has a value; a caller has to tell an unknown field
    // apart by other means.
    EXPECT_FALSE(buffer->IsFieldNull("none"));
    EXPECT_FALSE(buffer->IsKeyField("none"));
    TextString bytes;
    TextString error;
    EXPECT_FALSE(buffer->GetFieldBytes("none", bytes, error));
    EXPECT_STREQ(error.GetText(), "Buffer field \"none\" not defined");
    error.Clear();
    EXPECT_FALSE(buffer->SetFieldBytes("ab", 2, "none", error));
    EXPECT_STREQ(error.GetText(), "Buffer field \"none\" not defined");
    EXPECT_TRUE(buffer->SetFieldBytes("ab", 2, "name", error));
    ASSERT_TRUE(buffer->GetFieldBytes("name", bytes, error));
    EXPECT_STREQ(bytes.GetText(), "ab");
}

TEST_F(RowBufferTest, OperationsTheFileRefusesReportItsReason) {
    RowBuffer* keyless = set.Open("keyless", "", kTemporaryMode, 0, 0, &status);
    keyless->AddField("text", kCharField, "", false, &status, "", "", nullptr, false, false);
    keyless->Find(&status);
    // The brackets hold the file's path, which is empty for this temporary buffer.
    EXPECT_STREQ(status.GetText(), "Buffer IO error: No key fields defined []");
    SetRow("1", "one");
    Saved(false, false);
    buffer->AddFieldsFrom(*keyless, false, false, &status);
    EXPECT_EQ(std::string(status.GetText()),
              "Buffer IO error: Cannot update field definitions in non-empty file [" + path + "]");
    // The refusal leaves the field list as it was. Fields therefore have to be defined before the
    // first row is saved.
    EXPECT_EQ(buffer->GetFieldSize("text"), 0);
}

TEST_F(RowBufferTest, OpenAndCloseReportFileErrors) {
    EXPECT_EQ(set.Open("missing", directory.Path("none.hsh").c_str(), kOldMode, 0, 0, &status),
              nullptr);
    EXPECT_EQ(std::string(status.GetText()),
              "Buffer IO error: File not found [" + directory.Path("none.hsh") + "]");
    SetRow("1", "one");
    Saved(false, false);
    set.Close(buffer, &status);
    EXPECT_STREQ(status.GetText(), "OK");
    EXPECT_EQ(set.Find("orders"), nullptr);
    // No AddField follows: the field definitions come back from the file.
    buffer = set.Open("orders", path.c_str(), kReadOnlyMode, 0, 0, &status);
    ASSERT_NE(buffer, nullptr);
    // Only the key matters to Find, so the name can stay empty.
    SetRow("1", "");
    buffer->Find(&status);
    EXPECT_STREQ(status.GetText(), "OK");
    SetRow("2", "two");
    EXPECT_EQ(Saved(false, false), "Buffer IO error: Cannot oupdate read-only file [" + path + "]");
    // Key 1 is in the file, so the refusal comes from the read-only mode and not from a missing
    // row.
    SetRow("1", "");
    buffer->Delete(&status);
    EXPECT_EQ(std::string(status.GetText()),
              "Buffer IO error: Cannot oupdate read-only file [" + path + "]");
}

}  // namespace
