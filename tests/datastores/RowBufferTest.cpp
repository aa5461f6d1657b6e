#include "datastores/RowBuffer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "datastores/RowBufferSet.h"
#include "foundation/ExternalFileConsole.h"
#include "support/TempDirectory.h"

namespace {

class LineCatcher : public ExternalFileConsole {
public:
    ~LineCatcher() override { Flush(); }
    std::string lines;

protected:
    void OutputLine(const char* line) override { lines.append(line).append("\n"); }
};

class RowBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        buffer_ = set_.Open(" orders", path_.c_str(), kNewMode, 0, 0, &status_);
        ASSERT_NE(buffer_, nullptr);
        buffer_->AddField("id", kIntegerField, "", true, &status_, "", "", nullptr, false, false);
        buffer_->AddField("name", kCharField, "", false, &status_, "", "", nullptr, false, true);
    }
    void SetRow(const char* id, const char* name) {
        buffer_->SetFieldText("id", id, &status_);
        buffer_->SetFieldText("name", name, &status_);
    }
    std::string Saved(bool insert, bool update, bool force = false) {
        buffer_->Save(insert, update, force, &status_);
        return status_.GetText();
    }

    TempDirectory directory_;
    std::string path_ = directory_.Path("orders.hsh");
    RowBufferSet set_;
    RowBuffer* buffer_ = nullptr;
    TextString status_;
};

TEST_F(RowBufferTest, NamesAreTrimmedAndUpperCased) {
    EXPECT_EQ(set_.Find("ORDERS"), buffer_);
    EXPECT_EQ(set_.Find("Orders\t"), buffer_);
    EXPECT_EQ(set_.Open("orders", "", kOldMode, 0, 0, &status_), buffer_);
    EXPECT_STREQ(buffer_->GetName().GetText(), "ORDERS");
}

TEST_F(RowBufferTest, SaveReportsWhatItDid) {
    SetRow("1", "one");
    EXPECT_EQ(Saved(false, false), "INSERTED");
    SetRow("1", "uno");
    EXPECT_EQ(Saved(false, false), "OK");
    SetRow("2", "two");
    EXPECT_EQ(Saved(false, true), "Row not found");
    SetRow("1", "eins");
    EXPECT_EQ(Saved(true, false), "Row not found");
    EXPECT_EQ(Saved(true, false, true), "OK");
    buffer_->Delete(&status_);
    EXPECT_STREQ(status_.GetText(), "OK");
    buffer_->Delete(&status_);
    buffer_->Delete(&status_);
    EXPECT_STREQ(status_.GetText(), "OK");
    buffer_->Find(&status_);
    EXPECT_STREQ(status_.GetText(), "Buffer row not found in external file");
    buffer_->SetFieldText("none", "x", &status_);
    EXPECT_STREQ(status_.GetText(), "Field \"none\" not found");
}

TEST_F(RowBufferTest, NextReportsTheEndUntilTop) {
    SetRow("1", "one");
    Saved(false, false);
    buffer_->Top(&status_);
    buffer_->Next(&status_);
    EXPECT_STREQ(status_.GetText(), "OK");
    TextString text;
    buffer_->GetFieldText("name", text);
    EXPECT_STREQ(text.GetText(), "one");
    buffer_->Next(&status_);
    EXPECT_STREQ(status_.GetText(), "EOF");
    EXPECT_TRUE(buffer_->IsFieldNull("id"));
    SetRow("2", "two");
    Saved(false, false);
    buffer_->Next(&status_);
    EXPECT_STREQ(status_.GetText(), "EOF");
    buffer_->Top(&status_);
    buffer_->Next(&status_);
    buffer_->Next(&status_);
    EXPECT_STREQ(status_.GetText(), "OK");
    buffer_->GetFieldText("name", text);
    EXPECT_STREQ(text.GetText(), "two");
}

TEST_F(RowBufferTest, FlagsIdsAndReadings) {
    buffer_->SetFlag(2, "xyz", &status_);
    buffer_->SetRowId(42, &status_);
    TextString text;
    buffer_->GetFlag(2, text);
    EXPECT_STREQ(text.GetText(), "x");
    buffer_->GetFlag(1, text);
    EXPECT_STREQ(text.GetText(), " ");
    buffer_->GetFlag(5, text);
    EXPECT_STREQ(text.GetText(), "");
    buffer_->SetFlag(5, "x", &status_);
    EXPECT_EQ(std::string(status_.GetText()),
              "Buffer IO error: Flag index outside bounds [" + path_ + "]");
    SetRow("7", "abc");
    EXPECT_EQ(buffer_->GetFieldSize("name"), 3);
    EXPECT_EQ(buffer_->GetFieldSize("id"), 4);
    EXPECT_EQ(buffer_->GetFieldSize("none"), 0);
    EXPECT_TRUE(buffer_->IsKeyField("id"));
    buffer_->GetFieldFormat("id", text);
    EXPECT_STREQ(text.GetText(), "INTEGER");

    LineCatcher log;
    log.SetEcho(false);
    buffer_->Dump(log);
    log.Flush();
    EXPECT_EQ(log.lines,
              "--- Contents of buffer 'ORDERS' ---\n"
              "    ROW ID = 42, ROW FLAGS = ' ', 'x', ' ', ' '\n"
              "    id = 7 (INTEGER,KEY)\n"
              "    name = abc (CHAR,LIKE)\n");
}

TEST_F(RowBufferTest, ChangeListsReplaceInTheField) {
    StringList changes;
    changes.AddString("St=Street");
    changes.AddString("\"a b\" = \"x\\ty\"");
    changes.AddString("");
    changes.AddString("no equal sign");
    changes.AddString("late=never");
    buffer_ = set_.Open("addresses", "", kTemporaryMode, 0, 0, &status_);
    buffer_->AddField("street", kCharField, "", false, &status_, "", "", &changes, false, false);
    EXPECT_STREQ(status_.GetText(), "Missing equal sign in CHANGE list line: no equal sign");
    buffer_->SetFieldText("street", "Main St a b late", &status_);
    TextString text;
    buffer_->GetFieldText("street", text);
    EXPECT_STREQ(text.GetText(), "Main Street x\ty late");
    // Without NOCASE the pairs match case-sensitively.
    buffer_->SetFieldText("street", "Main st", &status_);
    buffer_->GetFieldText("street", text);
    EXPECT_STREQ(text.GetText(), "Main st");
}

TEST_F(RowBufferTest, CompareAndCopyBetweenBuffers) {
    RowBuffer* other = set_.Open("other", "", kTemporaryMode, 0, 0, &status_);
    other->AddFieldsFrom(*buffer_, false, false, &status_);
    other->AddField("extra", kCharField, "", false, &status_, "", "", nullptr, false, false);
    SetRow("1", "one");
    other->CopyFrom(*buffer_, false, false, true, &status_);
    buffer_->Compare(*other, false, false, true, nullptr, &status_);
    EXPECT_STREQ(status_.GetText(), "OK");
    other->SetFieldText("name", "two", &status_);
    StringList nonEqual;
    buffer_->Compare(*other, false, false, false, &nonEqual, &status_);
    EXPECT_STREQ(status_.GetText(), "NONEQUAL");
    ASSERT_EQ(nonEqual.GetCount(), 1);
    EXPECT_STREQ(static_cast<TextItem*>(nonEqual.GetFirst())->GetText(),
                 "name;CHAR;NONKEY;LIKE;");
    other->Compare(*buffer_, false, false, false, &nonEqual, &status_);
    EXPECT_EQ(nonEqual.GetCount(), 2);

    StringList fields;
    TextString slots;
    TextString cache;
    TextString maxCache;
    TextString rows;
    buffer_->Info(&fields, &slots, &cache, &maxCache, &rows);
    EXPECT_EQ(fields.GetCount(), 2);
    EXPECT_STREQ(slots.GetText(), "1000");
    EXPECT_STREQ(maxCache.GetText(), "100000");
    EXPECT_STREQ(rows.GetText(), "0");
}

TEST_F(RowBufferTest, FieldsMoveToAndFromFiles) {
    const std::string six = directory_.Path("six.bin");
    std::ofstream(six, std::ios::binary) << "123456";
    buffer_->ImportField("id", six.c_str(), 0, 0, &status_);
    EXPECT_EQ(std::string(status_.GetText()),
              "Cannot set field \"id\" to the binary value read from the file \"" + six + "\"");
    EXPECT_FALSE(buffer_->IsFieldNull("id"));
    buffer_->ImportField("name", six.c_str(), 2, 3, &status_);
    EXPECT_STREQ(status_.GetText(), "OK");
    TextString text;
    buffer_->GetFieldText("name", text);
    EXPECT_STREQ(text.GetText(), "345");
    const std::string out = directory_.Path("sub/name.bin");
    buffer_->ExportField("name", out.c_str(), false, true, &status_);
    EXPECT_STREQ(status_.GetText(), "OK");
    EXPECT_EQ(ReadFileBytes(out), "345");
    buffer_->ExportField("none", out.c_str(), false, true, &status_);
    EXPECT_STREQ(status_.GetText(), "Field \"none\" not defined");
}

TEST_F(RowBufferTest, OpenAndCloseReportFileErrors) {
    EXPECT_EQ(set_.Open("missing", directory_.Path("none.hsh").c_str(), kOldMode, 0, 0, &status_),
              nullptr);
    EXPECT_EQ(std::string(status_.GetText()),
              "Buffer IO error: File not found [" + directory_.Path("none.hsh") + "]");
    SetRow("1", "one");
    Saved(false, false);
    set_.Close(buffer_, &status_);
    EXPECT_STREQ(status_.GetText(), "OK");
    EXPECT_EQ(set_.Find("orders"), nullptr);
    buffer_ = set_.Open("orders", path_.c_str(), kReadOnlyMode, 0, 0, &status_);
    ASSERT_NE(buffer_, nullptr);
    SetRow("1", "");
    buffer_->Find(&status_);
    EXPECT_STREQ(status_.GetText(), "OK");
    SetRow("2", "two");
    EXPECT_EQ(Saved(false, false),
              "Buffer IO error: Cannot oupdate read-only file [" + path_ + "]");
}

}  // namespace
