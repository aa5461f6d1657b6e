#include "datastores/hashfile/HashFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "datastores/hashfile/BlockCache.h"
#include "datastores/hashfile/HashFileException.h"
#include "datastores/hashfile/RowCursor.h"
#include "foundation/LittleEndian.h"
#include "support/TempDirectory.h"

namespace {

// The records the index holds for the hash, in the order it offers them; a list that runs on
// past every record there is ends the walk.
std::vector<uint32_t> RecordsOf(const HashKeyIndex& index, uint32_t keyHash) {
    constexpr std::size_t kMore = 100000;
    std::vector<uint32_t> records;
    index.FindFirst(keyHash, [&records](uint32_t offset) {
        records.push_back(offset);
        return records.size() > kMore;
    });
    return records;
}

class HashFileTest : public ::testing::Test {
protected:
    std::unique_ptr<HashFile> Open(int mode, uint32_t slots = 1000) const {
        return std::make_unique<HashFile>(100000, path.c_str(), mode, slots);
    }
    // A file with a CHAR key "k" and an INTEGER "n".
    std::unique_ptr<HashFile> Create(uint32_t slots = 1000) const {
        auto file = Open(kNewMode, slots);
        file->AddField("k", kCharField, true, "", "", "", false);
        file->AddField("n", kIntegerField, false, "", "", "", true);
        return file;
    }
    static void SetRow(HashFile& file, const char* key, int32_t number) {
        file.FindField("k")->SetText(key);
        file.FindField("n")->SetInteger(number);
    }
    static bool Insert(HashFile& file, bool force = false) { return file.SaveInsert(force); }
    static int32_t NumberOf(const HashFile& file) {
        int32_t number = -1;
        file.FindField("n")->GetInteger(number);
        return number;
    }
    static std::string MessageOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const HashFileException& error) {
            return error.GetMessage();
        }
        return "no error";
    }
    uint32_t PhysicalWord(uint32_t logicalOffset) const {
        const std::string bytes = ReadFileBytes(path);
        return GetLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + 8 + logicalOffset);
    }
    void PatchWord(uint32_t logicalOffset, uint32_t value) const {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        uint8_t bytes[4];
        PutLe32(bytes, value);
        file.seekp(8 + logicalOffset);
        file.write(reinterpret_cast<const char*>(bytes), 4);
    }

    // Writes 400 rows, row i under keyOf(i) with the number i.
    void CreateRows(const std::function<std::string(int)>& keyOf) const {
        auto file = Create(50);
        for (int i = 0; i < 400; ++i) {
            SetRow(*file, keyOf(i).c_str(), i);
            ASSERT_TRUE(Insert(*file));
        }
    }
    // Runs the work on a writer with a small cache in a child process, which is then killed.
    void KillWriterAfter(const std::function<void(HashFile&)>& work) const {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HashFile writer(16 * 1024, path.c_str(), kOldMode, 0);
            work(writer);
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    // A file of 400 rows, "key<i>" with the number i; its bytes.
    std::vector<char> CreateRowsFile() const {
        auto file = Create(50);
        for (int i = 0; i < 400; ++i) {
            SetRow(*file, ("key" + std::to_string(i)).c_str(), i);
            EXPECT_TRUE(Insert(*file));
        }
        file.reset();
        return ReadAll();
    }
    std::vector<char> ReadAll() const {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<uint8_t> JournalHeader(uint32_t magic, uint64_t length) {
        std::vector<uint8_t> header(16);
        PutLe32(header.data(), magic);
        PutLe32(header.data() + 8, static_cast<uint32_t>(length));
        PutLe32(header.data() + 12, static_cast<uint32_t>(length >> 32));
        return header;
    }
    void WriteJournal(const std::vector<uint8_t>& journal) const {
        std::ofstream(path + "-journal", std::ios::binary)
            .write(reinterpret_cast<const char*>(journal.data()),
                   static_cast<std::streamsize>(journal.size()));
    }

    static constexpr size_t kBlock = 8192;
    static constexpr uint32_t kJournalMagic = 0x4C4E524A;
    TempDirectory directory;
    std::string path = directory.Path("rows.hsh");
};

TEST_F(HashFileTest, RowsAndDefinitionsSurviveAReopen) {
    auto file = Create(5);
    EXPECT_FALSE(std::filesystem::exists(path));
    for (int i = 0; i < 300; ++i) {
        SetRow(*file, ("key" + std::to_string(i)).c_str(), i);
        ASSERT_TRUE(Insert(*file));
    }
    EXPECT_EQ(file->GetSlotCount(), 10u);
    // Asked for far more, a table keeps to 16M slots (64 MB of table).
    EXPECT_EQ(HashFile(100000, "", kTemporaryMode, 4000000000u).GetSlotCount(), 16777216u);
    // A cache keeps to 512 MB of pages.
    EXPECT_EQ(HashFile(UINT32_MAX, "", kTemporaryMode, 10).GetCachePageLimit(), 65536);
    file->Close();
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.substr(0, 4), "\x7D\xCD\xEE\x2C");
    // The header's first definition is "k", whose link leads to "n", whose link ends the chain.
    EXPECT_EQ(PhysicalWord(20), 2u);
    const uint32_t first = PhysicalWord(16);
    EXPECT_EQ(bytes.substr(8 + first + 14, 1), "k");
    const uint32_t second = PhysicalWord(first);
    EXPECT_EQ(bytes.substr(8 + second + 14, 1), "n");
    EXPECT_EQ(PhysicalWord(second), 0u);
    // The rest of the 40-byte header: slots, record count, and the key-field byte with three
    // zero bytes after it.
    EXPECT_EQ(PhysicalWord(12), 10u);
    EXPECT_EQ(PhysicalWord(32), 300u);
    EXPECT_EQ(bytes.substr(8 + 36, 4), std::string("\x01\0\0\0", 4));

    file = Open(kOldMode, 77);
    ASSERT_EQ(file->GetFieldCount(), 2);
    EXPECT_STREQ(file->GetField(1)->GetName().GetText(), "k");
    EXPECT_TRUE(file->GetField(1)->IsKey());
    EXPECT_TRUE(file->GetField(2)->IsLike());
    // A comparison goes on after the field it found, in the order the definitions were read.
    HashFile other(100000, directory.Path("other.hsh").c_str(), kNewMode, 0);
    other.AddField("k", kCharField, true, "", "", "", false);
    other.AddField("n", kIntegerField, false, "", "", "", true);
    SetRow(*file, "a", 1);
    SetRow(other, "b", 2);
    EXPECT_EQ(file->CompareRows(other, nullptr, true, true, false), file->GetField(1));
    EXPECT_EQ(file->CompareRows(other, file->GetField(1), true, true, false), file->GetField(2));
    EXPECT_EQ(file->CompareRows(other, file->GetField(2), true, true, false), nullptr);
    EXPECT_EQ(file->GetSlotCount(), 10u);
    EXPECT_EQ(file->GetRecordCount(), 300u);
    bool flag = false;
    SetRow(*file, "key7", 1007);
    EXPECT_TRUE(file->SaveUpdate(false, flag));
    SetRow(*file, "key8", 0);
    EXPECT_TRUE(file->Delete());
    file.reset();

    file = Open(kOldMode);
    RowCursor cursor(*file);
    int count = 0;
    int32_t previous = -1;
    while (cursor.Next()) {
        ++count;
        // The insertion order holds through the update.
        EXPECT_GT(NumberOf(*file) % 1000, previous % 1000);
        previous = NumberOf(*file);
    }
    EXPECT_EQ(count, 299);
    // Every key is found through the slot table read back, the rows of the last slot too.
    for (int i = 0; i < 300; ++i) {
        SetRow(*file, ("key" + std::to_string(i)).c_str(), 0);
        if (i == 8) {
            EXPECT_FALSE(file->Find());
            continue;
        }
        ASSERT_TRUE(file->Find()) << i;
        EXPECT_EQ(NumberOf(*file), i == 7 ? 1007 : i) << i;
    }
}

// Rows of files whose fields differ in type compare by value (whole numbers when either is
// HUGE, else as floating numbers; texts without trailing blanks) and copy through the text.
TEST_F(HashFileTest, RowsCompareAndCopyAcrossFieldTypes) {
    HashFile a(100000, directory.Path("a.hsh").c_str(), kNewMode, 0);
    a.AddField("k", kCharField, true, "", "", "", false);
    a.AddField("h", kHugeField, false, "", "", "", false);
    a.AddField("f", kFloatField, false, "", "", "", false);
    a.AddField("t", kCharField, false, "", "", "", false);
    a.AddField("x", kHugeField, false, "", "", "", false);
    a.AddField("only", kCharField, false, "", "", "", false);
    HashFile b(100000, directory.Path("b.hsh").c_str(), kNewMode, 0);
    b.AddField("k", kCharField, true, "", "", "", false);
    b.AddField("h", kFloatField, false, "", "", "", false);
    b.AddField("f", kIntegerField, false, "", "", "", false);
    b.AddField("t", kCharField, false, "", "", "", false);
    b.AddField("x", kBinaryField, false, "", "", "", false);
    const struct {
        const char* field;
        const char* mine;
        const char* theirs;
        bool differ;
    } cases[] = {
        {"h", "9007199254740993", "9007199254740992", true},  // one apart beyond a double
        {"h", "5", "5", false},
        {"f", "2", "2", false},
        {"f", "2.5", "2", true},
        {"t", "x ", "x", false},
        {"t", "x", "y", true},
        {"t", nullptr, "x", true},
        // Binary data that is no 64-bit number counts as 0.
        {"x", "0", "abc", false},
        {"x", "5", "abc", true},
    };
    for (const auto& c : cases) {
        a.ClearRow();
        b.ClearRow();
        for (const char* name : {"k", "h", "f", "t"}) {
            a.FindField(name)->SetText("1");
            b.FindField(name)->SetText("1");
        }
        if (c.mine == nullptr) {
            a.FindField(c.field)->SetNull();
        } else {
            a.FindField(c.field)->SetText(c.mine);
        }
        b.FindField(c.field)->SetText(c.theirs);
        EXPECT_EQ(a.CompareRows(b, nullptr, true, true, true),
                  c.differ ? a.FindField(c.field) : nullptr)
            << c.field << " " << (c.mine ? c.mine : "null") << " " << c.theirs;
    }
    // Both null is no difference; a field the other file lacks is one only by position.
    for (const char* name : {"t", "x"}) {
        a.FindField(name)->SetNull();
        b.FindField(name)->SetNull();
    }
    b.FindField("h")->SetText("1");
    a.FindField("h")->SetText("1");
    EXPECT_EQ(a.CompareRows(b, nullptr, true, true, true), nullptr);
    // A text taken in as it came (as from a file) compares without its trailing blanks and tabs.
    a.FindField("t")->SetRaw("x \t", 3);
    b.FindField("t")->SetText("x");
    EXPECT_EQ(a.CompareRows(b, nullptr, true, true, true), nullptr);
    EXPECT_EQ(a.CompareRows(b, nullptr, true, true, false), a.FindField("only"));

    a.FindField("h")->SetText("-42");
    a.FindField("f")->SetText("7");
    a.FindField("t")->SetNull();
    b.FindField("t")->SetText("old");
    EXPECT_EQ(b.CopyRowFrom(a, true, true, false), nullptr);
    TextString text;
    b.FindField("h")->GetText(text);
    EXPECT_STREQ(text.GetText(), "-42");
    b.FindField("f")->GetText(text);
    EXPECT_STREQ(text.GetText(), "7");
    EXPECT_TRUE(b.FindField("t")->IsNull());
    // Only the chosen kind of field is copied.
    a.FindField("k")->SetText("new key");
    a.FindField("h")->SetText("9");
    EXPECT_EQ(b.CopyRowFrom(a, false, true, true), nullptr);
    b.FindField("k")->GetText(text);
    EXPECT_STREQ(text.GetText(), "1");
    b.FindField("h")->GetText(text);
    EXPECT_STREQ(text.GetText(), "9");
    // A value the field cannot hold is refused, named, and leaves the field as it was; the
    // other fields are copied.
    a.FindField("f")->SetText("1e20");
    a.FindField("h")->SetText("3");
    EXPECT_EQ(b.CopyRowFrom(a, false, true, true), b.FindField("f"));
    b.FindField("f")->GetText(text);
    EXPECT_STREQ(text.GetText(), "7");
    b.FindField("h")->GetText(text);
    EXPECT_STREQ(text.GetText(), "3");
}

// Every pair of field types: a copied value is kept whole or refused, the field keeping its
// own value (and a null field staying null). The targets, in the order of the expected texts:
// CHAR, INTEGER, HUGE, FLOAT, DATE, TIME, TIMESTAMP, BINARY; a null expected text is a refusal.
TEST_F(HashFileTest, CopyKeepsEveryValueWholeOrRefusesIt) {
    constexpr int kTargets[] = {kCharField, kIntegerField, kHugeField,      kFloatField,
                                kDateField, kTimeField,    kTimestampField, kBinaryField};
    const char* const kOwn[] = {
        "old", "7", "7", "7.5", "1999-12-31", "23:59:58", "1999-12-31 23:59:58", "old"};
    constexpr const char* kRefused = nullptr;
    const struct {
        int type;
        const char* value;
        std::array<const char*, 8> copied;
    } cases[] = {
        {kCharField, "12", {"12", "12", "12", "12", kRefused, "12:00:00", kRefused, "12"}},
        {kCharField,
         "1.5",
         {"1.5", kRefused, kRefused, "1.5", kRefused, kRefused, kRefused, "1.5"}},
        {kIntegerField, "-7", {"-7", "-7", "-7", "-7", kRefused, kRefused, kRefused, "-7"}},
        {kHugeField,
         "9007199254740992",
         {"9007199254740992", kRefused, "9007199254740992", "9007199254740992", kRefused, kRefused,
          kRefused, "9007199254740992"}},
        // One beyond what a double holds exactly.
        {kHugeField,
         "9007199254740993",
         {"9007199254740993", kRefused, "9007199254740993", kRefused, kRefused, kRefused, kRefused,
          "9007199254740993"}},
        {kFloatField, "2", {"2", "2", "2", "2", kRefused, "02:00:00", kRefused, "2"}},
        {kFloatField,
         "1.5",
         {"1.5", kRefused, kRefused, "1.5", kRefused, kRefused, kRefused, "1.5"}},
        {kFloatField,
         "-2.7",
         {"-2.7", kRefused, kRefused, "-2.7", kRefused, kRefused, kRefused, "-2.7"}},
        {kFloatField,
         "1e20",
         {"100000000000000000000", kRefused, kRefused, "100000000000000000000", kRefused, kRefused,
          kRefused, "100000000000000000000"}},
        {kDateField,
         "2024-01-02",
         {"2024-01-02", kRefused, kRefused, kRefused, "2024-01-02", kRefused,
          "2024-01-02-00:00:00.000000000", "2024-01-02"}},
        {kTimeField,
         "10:11:12",
         {"10:11:12", kRefused, kRefused, kRefused, kRefused, "10:11:12", kRefused, "10:11:12"}},
        {kTimestampField,
         "2024-01-02 10:11:12.5",
         {"2024-01-02-10:11:12.500000000", kRefused, kRefused, kRefused, kRefused, kRefused,
          "2024-01-02-10:11:12.500000000", "2024-01-02-10:11:12.500000000"}},
        {kBinaryField, "12", {"12", "12", "12", "12", kRefused, "12:00:00", kRefused, "12"}},
        {kBinaryField, "x", {"x", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "x"}},
    };
    TextString text;
    for (size_t t = 0; t < std::size(kTargets); ++t) {
        HashFile target(100000, directory.Path("target.hsh").c_str(), kNewMode, 0);
        target.AddField("f", kTargets[t], false, "", "", "", false);
        for (const auto& c : cases) {
            HashFile source(100000, directory.Path("source.hsh").c_str(), kNewMode, 0);
            source.AddField("f", c.type, false, "", "", "", false);
            ASSERT_TRUE(source.FindField("f")->SetText(c.value)) << c.value;
            HashField& field = *target.FindField("f");
            ASSERT_TRUE(field.SetText(kOwn[t]));
            const char* expected = c.copied[t];
            const HashField* refused = target.CopyRowFrom(source, true, true, false);
            SCOPED_TRACE(std::string(HashFieldTypeName(c.type)) + " " + c.value + " into " +
                         HashFieldTypeName(kTargets[t]));
            if (expected != nullptr) {
                EXPECT_EQ(refused, nullptr);
                field.GetText(text);
                EXPECT_STREQ(text.GetText(), expected);
                continue;
            }
            EXPECT_EQ(refused, &field);
            TextString own;
            HashField kept("own", kTargets[t], "", false, 0, "", "", false);
            kept.SetText(kOwn[t]);
            kept.GetText(own);
            field.GetText(text);
            EXPECT_STREQ(text.GetText(), own.GetText());
            field.SetNull();
            target.CopyRowFrom(source, true, true, false);
            EXPECT_TRUE(field.IsNull());
        }
    }
}

TEST_F(HashFileTest, SavingFollowsItsOptions) {
    auto file = Create();
    bool flag = false;
    SetRow(*file, "a", 1);
    EXPECT_FALSE(file->SaveUpdate(false, flag));
    EXPECT_TRUE(file->SaveUpdate(true, flag));
    EXPECT_TRUE(flag);
    SetRow(*file, "a", 2);
    EXPECT_FALSE(Insert(*file));
    EXPECT_TRUE(Insert(*file, true));
    EXPECT_EQ(file->GetRecordCount(), 2u);
    // The newer duplicate is found and deleted first.
    SetRow(*file, "a", 0);
    ASSERT_TRUE(file->Find());
    EXPECT_EQ(NumberOf(*file), 2);
    EXPECT_TRUE(file->Delete());
    ASSERT_TRUE(file->Find());
    EXPECT_EQ(NumberOf(*file), 1);
    EXPECT_TRUE(file->Delete());
    EXPECT_FALSE(file->Delete());
    EXPECT_EQ(file->GetFirstRecord(), 0u);
    HashFileStatistics statistics;
    file->GetStatistics(statistics);
    EXPECT_EQ(statistics.records, 0u);
    EXPECT_EQ(statistics.freeBlocks, 2u);
    EXPECT_EQ(statistics.inserts, 2u);
    EXPECT_EQ(statistics.deletes, 2u);
}

// Each slot's chain is taken into the key index when it is first used after a reopen; a row
// deleted then is gone whatever slots were read in between.
TEST_F(HashFileTest, ARowDeletedAfterAReopenIsGone) {
    {
        auto file = Create();
        for (const auto& [key, number] :
             {std::pair{"a", 1}, std::pair{"b", 2}, std::pair{"c", 3}}) {
            SetRow(*file, key, number);
            ASSERT_TRUE(Insert(*file));
        }
        file->Close();
    }
    auto file = Open(kOldMode);
    for (const char* key : {"a", "b", "c"}) {
        SetRow(*file, key, 0);
        ASSERT_TRUE(file->Find()) << key;
    }
    SetRow(*file, "a", 0);
    EXPECT_TRUE(file->Delete());
    EXPECT_FALSE(file->Find());
    EXPECT_FALSE(file->Delete());
    SetRow(*file, "c", 0);
    ASSERT_TRUE(file->Find());
    EXPECT_EQ(NumberOf(*file), 3);
}

TEST_F(HashFileTest, ReleasedSpaceIsReusedFirstFit) {
    auto file = Create();
    SetRow(*file, std::string(100, 'x').c_str(), 1);
    Insert(*file);
    const uint32_t first = file->GetFirstRecord();
    SetRow(*file, "b", 2);
    Insert(*file);
    SetRow(*file, std::string(100, 'x').c_str(), 1);
    file->Delete();
    SetRow(*file, "c", 3);
    Insert(*file);
    HashFileStatistics statistics;
    file->GetStatistics(statistics);
    // The 192-byte block gave 64 bytes to the new row; the rest stays free.
    EXPECT_EQ(statistics.freeBlocks, 1u);
    EXPECT_EQ(statistics.freeBytes, 128u);
    EXPECT_EQ(statistics.endOfSpace, first + 192 + 64);
}

// The free list is linked both ways: a block taken from behind the list's head must leave the
// blocks before it on the list.
TEST_F(HashFileTest, ABlockTakenFromBehindTheFreeListsHeadKeepsTheBlocksBeforeIt) {
    auto file = Create();
    const std::string longKey(100, 'x');
    SetRow(*file, longKey.c_str(), 1);
    Insert(*file);
    SetRow(*file, "b", 2);
    Insert(*file);
    SetRow(*file, "z", 3);
    Insert(*file);
    HashFileStatistics before;
    file->GetStatistics(before);
    SetRow(*file, longKey.c_str(), 1);
    file->Delete();
    SetRow(*file, "b", 2);
    file->Delete();
    // The list is now the 64-byte block, then the 192-byte one, which the new row takes whole.
    SetRow(*file, std::string(100, 'y').c_str(), 4);
    Insert(*file);
    HashFileStatistics after;
    file->GetStatistics(after);
    EXPECT_EQ(after.freeBlocks, 1u);
    EXPECT_EQ(after.freeBytes, 64u);
    EXPECT_EQ(after.endOfSpace, before.endOfSpace);
}

// Blocks taken whole from the head of the free list, one after the other, each leave the list
// to the block after them: every new row gets a place of its own.
TEST_F(HashFileTest, FreeBlocksTakenWholeOneAfterTheOtherGoToOneRowEach) {
    auto file = Create();
    for (const char* key : {"a", "b", "c"}) {
        SetRow(*file, key, 1);
        Insert(*file);
    }
    HashFileStatistics before;
    file->GetStatistics(before);
    for (const char* key : {"a", "b"}) {
        SetRow(*file, key, 0);
        file->Delete();
    }
    const std::pair<const char*, int32_t> rows[] = {{"d", 4}, {"e", 5}, {"f", 6}};
    for (const auto& [key, number] : rows) {
        SetRow(*file, key, number);
        Insert(*file);
    }
    for (const auto& [key, number] : rows) {
        SetRow(*file, key, 0);
        ASSERT_TRUE(file->Find()) << key;
        EXPECT_EQ(NumberOf(*file), number) << key;
    }
    HashFileStatistics after;
    file->GetStatistics(after);
    EXPECT_EQ(after.freeBlocks, 0u);
    EXPECT_EQ(after.endOfSpace, before.endOfSpace + 64);
}

TEST_F(HashFileTest, DefinitionsAreRefusedOnceStoredOrWhenRowsExist) {
    auto file = Create();
    SetRow(*file, "a", 1);
    Insert(*file);
    EXPECT_EQ(MessageOf([&] { file->AddField("x", kCharField, false, "", "", "", false); }),
              "Cannot update field definitions in non-empty file");
    file.reset();
    file = Open(kOldMode);
    EXPECT_EQ(MessageOf([&] { file->AddField("x", kCharField, false, "", "", "", false); }),
              "Cannot add field definitions to existing file");
    auto other = std::make_unique<HashFile>(100000, "", kTemporaryMode, 10);
    EXPECT_EQ(MessageOf([&] { Insert(*other); }), "No key fields defined");
    for (const int index : {-1, 4}) {
        EXPECT_EQ(MessageOf([&] { file->SetFlag(index, 'x'); }), "Flag index outside bounds");
    }
}

TEST_F(HashFileTest, DefinitionsOfAFileOpenedOldAreStored) {
    Open(kNewMode).reset();
    auto file = Open(kOldMode);
    file->AddField("k", kCharField, true, "", "", "", false);
    file->FindField("k")->SetText("a");
    Insert(*file);
    file.reset();
    file = Open(kReadOnlyMode);
    ASSERT_EQ(file->GetFieldCount(), 1);
    file->FindField("k")->SetText("a");
    EXPECT_TRUE(file->Find());
}

TEST_F(HashFileTest, AReadOnlyFileRefusesChangesAtOnce) {
    auto file = Create();
    SetRow(*file, "a", 1);
    Insert(*file);
    file.reset();
    file = Open(kReadOnlyMode);
    SetRow(*file, "b", 2);
    EXPECT_EQ(MessageOf([&] { Insert(*file); }), "Cannot oupdate read-only file");
    SetRow(*file, "a", 0);
    EXPECT_EQ(MessageOf([&] { file->Delete(); }), "Cannot oupdate read-only file");
    EXPECT_TRUE(file->Find());
    EXPECT_EQ(file->GetRecordCount(), 1u);
}

TEST_F(HashFileTest, BadOrMissingFilesAreRefused) {
    // File errors carry the system's own text, as every other file statement's do.
    EXPECT_EQ(MessageOf([&] { Open(kOldMode); }), "No such file or directory");
    // A name that no file of rows can be kept in is refused by its kind, in every mode.
    std::filesystem::create_directory(path);
    for (const int mode : {kOldMode, kNewMode, kReadOnlyMode}) {
        EXPECT_EQ(MessageOf([&] { Open(mode); }), path + " is a directory") << mode;
    }
    std::filesystem::remove(path);
    // A device too, named through a link here so that a journal would land beside the link.
    for (const char* device : {"/dev/null", "/dev/zero"}) {
        std::filesystem::create_symlink(device, path);
        for (const int mode : {kOldMode, kNewMode, kReadOnlyMode}) {
            EXPECT_EQ(MessageOf([&] { Open(mode); }), path + " is a device") << device << mode;
            EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << device << mode;
        }
        std::filesystem::remove(path);
    }
    std::ofstream(path, std::ios::binary) << "";
    EXPECT_EQ(MessageOf([&] { Open(kReadOnlyMode); }), "Illegal file format");
    // An empty file opened as old is made a hash file.
    EXPECT_EQ(MessageOf([&] { Open(kOldMode); }), "no error");
    std::ofstream(path, std::ios::binary) << "not a hash file at all";
    EXPECT_EQ(MessageOf([&] { Open(kOldMode); }), "Illegal file format");
    // A header whose slot table lies beyond the file.
    std::string bytes(8 + 8192, '\0');
    PutLe32(reinterpret_cast<uint8_t*>(bytes.data()), BlockFile::kMagic);
    PutLe32(reinterpret_cast<uint8_t*>(bytes.data()) + 4, 8 + 8192);
    PutLe32(reinterpret_cast<uint8_t*>(bytes.data()) + 8, 0xFFFFFF00);
    PutLe32(reinterpret_cast<uint8_t*>(bytes.data()) + 16, 64);
    PutLe32(reinterpret_cast<uint8_t*>(bytes.data()) + 20, 0x40000000);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(MessageOf([&] { Open(kReadOnlyMode); }), "Illegal file format");
}

// Every offset in a header must lie in the space it claims, past the header, and the space in
// the file; the slot table must fit in the space; a record's size is a non-zero multiple of 64
// bytes; a field definition names a known type and a name within the space. A header, definition
// or record that does not add up is refused when it is read.
TEST_F(HashFileTest, HeadersAndRecordsThatDoNotAddUpAreRefused) {
    {
        auto file = Create(10);
        for (const char* key : {"a", "b"}) {
            SetRow(*file, key, 1);
            Insert(*file);
        }
        SetRow(*file, "a", 0);
        file->Delete();
    }
    const std::string good = ReadFileBytes(path);
    const uint32_t end = PhysicalWord(0);
    const uint32_t slotTable = PhysicalWord(8);
    const uint32_t record = PhysicalWord(24);
    const uint32_t definition = PhysicalWord(16);
    ASSERT_NE(PhysicalWord(4), 0u);
    ASSERT_EQ(slotTable + 10 * 4, end);
    ASSERT_LE(end, good.size());
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> words;
    } damages[] = {
        {"space beyond the file", {{0, static_cast<uint32_t>(good.size()) + 1}}},
        {"space within the header", {{0, 39}, {4, 0}, {8, 0}, {16, 0}, {24, 0}, {28, 0}}},
        {"free block at the space's end", {{4, end}}},
        {"slot table within the header", {{8, 39}}},
        {"definition beyond the space", {{16, end + 64}}},
        {"first record within the header", {{24, 8}}},
        {"last record at the space's end", {{28, end}}},
        {"no slots", {{12, 0}}},
        {"slot table past the space's end", {{12, 11}}},
        {"record of 65 bytes", {{record, 65}}},
        {"record of no bytes", {{record, 0}}},
        {"field entry past its record", {{record + 28, 0x7fffffff}}},
        {"field of no known type", {{definition + 8, 8}}},
        {"field name past the space", {{definition + 4, end}}},
    };
    for (const auto& damage : damages) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
        for (const auto& [offset, value] : damage.words) {
            PatchWord(offset, value);
        }
        EXPECT_EQ(MessageOf([&] {
                      auto damaged = Open(kReadOnlyMode);
                      SetRow(*damaged, "b", 0);
                      damaged->Find();
                  }),
                  "Illegal file format")
            << damage.what;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
    auto file = Open(kReadOnlyMode);
    SetRow(*file, "b", 0);
    EXPECT_TRUE(file->Find());
}

TEST_F(HashFileTest, AChainThatRunsInACircleIsReported) {
    auto file = Create(10);
    // Single-character keys hash as their byte: a, k and u share slot 7.
    SetRow(*file, "a", 1);
    Insert(*file);
    const uint32_t a = file->GetFirstRecord();
    SetRow(*file, "k", 2);
    Insert(*file);
    file.reset();
    // a is the end of the chain k -> a; point it back at k.
    const uint32_t k = PhysicalWord(28);
    PatchWord(a + 4, k);
    file = Open(kOldMode);
    SetRow(*file, "u", 0);
    EXPECT_EQ(MessageOf([&] { file->Find(); }),
              "Internal system error: Structural data error in hash links");
    HashFileStatistics statistics;
    EXPECT_EQ(MessageOf([&] { file->GetStatistics(statistics); }),
              "Internal system error: Structural data error in hash links");
    // The insertion order as a circle as well.
    file.reset();
    PatchWord(k + 12, a);
    file = Open(kReadOnlyMode);
    RowCursor cursor(*file);
    EXPECT_EQ(MessageOf([&] {
                  while (cursor.Next()) {
                  }
              }),
              "Internal system error: Structural data error in hash links");
}

// A free list that runs in a circle or out of the space, or a free block whose size does not add
// up, is refused when a row looks for space in it, before the row is written over other data.
TEST_F(HashFileTest, AFreeListThatDoesNotAddUpIsRefused) {
    {
        auto file = Create();
        for (const char* key : {"a", "b", "c"}) {
            SetRow(*file, key, 1);
            Insert(*file);
        }
        // Deleted, a and then b leave the free list b -> a.
        for (const char* key : {"a", "b"}) {
            SetRow(*file, key, 0);
            file->Delete();
        }
    }
    const std::string good = ReadFileBytes(path);
    const uint32_t end = PhysicalWord(0);
    const uint32_t b = PhysicalWord(4);
    const uint32_t a = PhysicalWord(b + 4);
    ASSERT_NE(a, 0u);
    const char* const circle = "Internal system error: Structural data error in hash links";
    const char* const illegal = "Illegal file format";
    const struct {
        const char* what;
        uint32_t offset;
        uint32_t value;
        // A long key walks the whole list, a short one takes its first block.
        bool longKey;
        const char* insertError;
        const char* statisticsError;
    } damages[] = {
        {"a circle", a + 4, b, true, circle, circle},
        {"a link past the space", a + 4, end, true, illegal, illegal},
        {"a size of 65 bytes", b, 65, false, illegal, "no error"},
        {"a size past the space", b, 0x40000000, false, illegal, "no error"},
    };
    for (const auto& damage : damages) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
        PatchWord(damage.offset, damage.value);
        auto file = Open(kOldMode);
        SetRow(*file, damage.longKey ? std::string(100, 'x').c_str() : "d", 4);
        EXPECT_EQ(MessageOf([&] { Insert(*file); }), damage.insertError) << damage.what;
        HashFileStatistics statistics;
        EXPECT_EQ(MessageOf([&] { file->GetStatistics(statistics); }), damage.statisticsError)
            << damage.what;
    }
}

TEST_F(HashFileTest, AScanGoesOnPastARowDeletedUnderIt) {
    auto file = Create();
    for (int i = 0; i < 6; ++i) {
        SetRow(*file, std::to_string(i).c_str(), i);
        Insert(*file);
    }
    RowCursor cursor(*file);
    std::string seen;
    while (cursor.Next()) {
        const int32_t number = NumberOf(*file);
        seen += std::to_string(number);
        if (number == 0) {
            // The row the scan reads next is deleted.
            SetRow(*file, "1", 0);
            EXPECT_TRUE(file->Delete());
        }
    }
    EXPECT_EQ(seen, "02345");
    EXPECT_EQ(file->GetRecordCount(), 5u);
}

TEST_F(HashFileTest, AnotherOpenerWaitsForTheWriter) {
    auto file = Create();
    SetRow(*file, "a", 1);
    Insert(*file);
    file->Flush();
    EXPECT_EQ(MessageOf([&] { Open(kOldMode); }),
              "The process cannot access the file because it is being used by another process.");
    file.reset();
    EXPECT_EQ(MessageOf([&] { Open(kReadOnlyMode); }), "no error");
}

TEST_F(HashFileTest, TemporaryFilesGoAtClose) {
    auto file = std::make_unique<HashFile>(16 * 1024, path.c_str(), kTemporaryMode, 0);
    EXPECT_EQ(file->GetCachePageLimit(), 4);
    file->AddField("k", kCharField, true, "", "", "", false);
    for (int i = 0; i < 200; ++i) {
        file->FindField("k")->SetText(
            std::string(200, 'a' + i % 26).append(std::to_string(i)).c_str());
        Insert(*file);
    }
    // The memory a full cache counts: 8192 bytes of block and 28 of bookkeeping a page.
    EXPECT_EQ(file->GetCacheMemory(), 4 * 8220);
    EXPECT_TRUE(std::filesystem::exists(path));
    file.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A writer killed between two flushes, after its small cache has written changed blocks of the
// file, leaves the file as the last flush left it.
TEST_F(HashFileTest, AWriterKilledBetweenFlushesLeavesTheLastFlushedRows) {
    CreateRows([](int i) { return "key" + std::to_string(i); });
    KillWriterAfter([](HashFile& writer) {
        bool updated = false;
        for (int i = 0; i < 2000; ++i) {
            writer.FindField("k")->SetText(("key" + std::to_string(i % 600)).c_str());
            writer.FindField("n")->SetInteger(100000 + i);
            writer.SaveUpdate(true, updated);
            if (i % 3 == 0) {
                writer.FindField("k")->SetText(("key" + std::to_string(i % 400)).c_str());
                writer.Delete();
            }
        }
    });
    EXPECT_TRUE(std::filesystem::exists(path + "-journal"));

    auto file = Open(kReadOnlyMode);
    EXPECT_EQ(file->GetRecordCount(), 400u);
    int count = 0;
    for (RowCursor cursor(*file); cursor.Next(); ++count) {
        EXPECT_EQ(NumberOf(*file), count);
    }
    EXPECT_EQ(count, 400);
    SetRow(*file, "key123", 0);
    ASSERT_TRUE(file->Find());
    EXPECT_EQ(NumberOf(*file), 123);
    file.reset();
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));

    // The rolled-back file takes new work and keeps it.
    file = Open(kOldMode);
    SetRow(*file, "key999", 999);
    EXPECT_TRUE(Insert(*file));
    file.reset();
    file = Open(kReadOnlyMode);
    EXPECT_EQ(file->GetRecordCount(), 401u);
}

// Each flush starts a new journal: blocks changed before it are kept again when changed after it.
TEST_F(HashFileTest, AWriterKilledAfterAFlushLeavesTheRowsOfThatFlush) {
    // Rows long enough that the writer's cache must write blocks out before its flushes.
    const auto keyOf = [](int i) { return std::to_string(i) + std::string(200, 'k'); };
    CreateRows(keyOf);
    KillWriterAfter([&keyOf](HashFile& writer) {
        bool updated = false;
        for (const int base : {1000, 2000}) {
            for (int i = 0; i < 400; ++i) {
                writer.FindField("k")->SetText(keyOf(i).c_str());
                writer.FindField("n")->SetInteger(base + i);
                writer.SaveUpdate(false, updated);
            }
            if (base == 1000) {
                writer.Flush();
            }
        }
    });

    auto file = Open(kReadOnlyMode);
    EXPECT_EQ(file->GetRecordCount(), 400u);
    for (int i = 0; i < 400; ++i) {
        SetRow(*file, keyOf(i).c_str(), 0);
        ASSERT_TRUE(file->Find()) << i;
        EXPECT_EQ(NumberOf(*file), 1000 + i) << i;
    }
}

// A journal left behind by a writer that was killed is replayed on the next open, by a reader
// or a writer, whichever build wrote it: a 16-byte header (the magic "JRNL", four spare bytes,
// the file's length at the last flush) and records of a block's position and its bytes before
// the change. A record cut short at the journal's end was never followed by a write.
TEST_F(HashFileTest, AJournalInItsStoredLayoutRestoresTheFileOnOpen) {
    const std::vector<char> original = CreateRowsFile();
    ASSERT_GE(original.size(), 2 * kBlock);
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    };
    const auto descriptorsBefore = openDescriptors();
    for (const int mode : {kReadOnlyMode, kOldMode}) {
        std::vector<uint8_t> journal = JournalHeader(kJournalMagic, original.size());
        journal.resize(16 + 8 + kBlock + 100);
        PutLe32(journal.data() + 16, static_cast<uint32_t>(kBlock));
        std::copy(original.begin() + kBlock, original.begin() + 2 * kBlock, journal.begin() + 24);
        WriteJournal(journal);
        {
            // The killed writer had overwritten a block, grown the file and its header's length.
            std::fstream damaged(path, std::ios::binary | std::ios::in | std::ios::out);
            const std::string garbage(kBlock, '\xEE');
            damaged.seekp(static_cast<std::streamoff>(kBlock));
            damaged.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
            damaged.seekp(0, std::ios::end);
            damaged.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
            uint8_t grownLength[4];
            PutLe32(grownLength, static_cast<uint32_t>(original.size() + kBlock));
            damaged.seekp(4);
            damaged.write(reinterpret_cast<const char*>(grownLength), 4);
        }

        auto file = Open(mode);
        EXPECT_EQ(file->GetRecordCount(), 400u) << mode;
        SetRow(*file, "key321", 0);
        ASSERT_TRUE(file->Find()) << mode;
        EXPECT_EQ(NumberOf(*file), 321) << mode;
        file.reset();
        EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << mode;
        EXPECT_TRUE(ReadAll() == original) << mode;
    }
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

// A journal that is not whole or not of this format restores nothing: it is removed and the file
// stays as it is.
TEST_F(HashFileTest, AJournalCutShortOrForeignLeavesTheFileAlone) {
    const std::vector<char> original = CreateRowsFile();
    // Each with a record that would put zeros in the file's second block, but the first, which
    // ends within its length.
    const struct {
        uint32_t magic;
        uint64_t length;
        size_t size;
    } journals[] = {
        {kJournalMagic, original.size() + 1, 9},
        {kJournalMagic + 1, original.size(), 16 + 8 + kBlock},
        {kJournalMagic, 0, 16 + 8 + kBlock},
        {kJournalMagic, (uint64_t{1} << 33) + kBlock, 16 + 8 + kBlock},
    };
    for (size_t i = 0; i < std::size(journals); ++i) {
        std::vector<uint8_t> journal = JournalHeader(journals[i].magic, journals[i].length);
        journal.resize(16 + 8 + kBlock);
        PutLe32(journal.data() + 16, static_cast<uint32_t>(kBlock));
        journal.resize(journals[i].size);
        WriteJournal(journal);
        auto file = Open(i % 2 == 0 ? kReadOnlyMode : kOldMode);
        EXPECT_EQ(file->GetRecordCount(), 400u) << i;
        file.reset();
        EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << i;
        EXPECT_TRUE(ReadAll() == original) << i;
    }
}

TEST_F(HashFileTest, EqualKeysAreFoundNewestFirstAcrossChangesAndReopen) {
    auto file = Create(10);
    file->AddField("t", kCharField, false, "", "", "", false);
    for (int32_t i = 0; i < 40; ++i) {
        SetRow(*file, ("k" + std::to_string(i)).c_str(), i);
        ASSERT_TRUE(Insert(*file));
    }
    for (int32_t number : {100, 101}) {
        SetRow(*file, "k5", number);
        ASSERT_TRUE(Insert(*file, true));
    }
    const auto numberFound = [&](const char* key) {
        SetRow(*file, key, -1);
        return file->Find() ? NumberOf(*file) : -1;
    };
    EXPECT_EQ(numberFound("k5"), 101);
    // The newest outgrows its place and keeps its rank.
    SetRow(*file, "k5", 102);
    file->FindField("t")->SetText(std::string(300, 'x').c_str());
    bool inserted = false;
    ASSERT_TRUE(file->SaveUpdate(false, inserted));
    EXPECT_EQ(numberFound("k5"), 102);
    file.reset();

    // Reopened, a duplicate forced in before any look-up comes first all the same.
    file = Open(kOldMode, 10);
    SetRow(*file, "k5", 103);
    ASSERT_TRUE(Insert(*file, true));
    for (int32_t expected : {103, 102, 100, 5}) {
        EXPECT_EQ(numberFound("k5"), expected);
        EXPECT_TRUE(file->Delete());
    }
    EXPECT_EQ(numberFound("k5"), -1);
    for (int32_t i = 0; i < 40; ++i) {
        if (i != 5) {
            EXPECT_EQ(numberFound(("k" + std::to_string(i)).c_str()), i);
        }
    }
}

// Rows that outgrow their place move; every one, wherever it stood in its slot's chain, is
// found by its key after a reopen, and the insertion order holds, also for a row inserted after
// the moves.
TEST_F(HashFileTest, RowsThatMoveAreFoundByKeyAfterAReopen) {
    constexpr int kRows = 40;
    const auto keyOf = [](int i) { return "k" + std::to_string(i); };
    {
        auto file = Create(10);
        file->AddField("t", kCharField, false, "", "", "", false);
        for (int i = 0; i < kRows; ++i) {
            SetRow(*file, keyOf(i).c_str(), i);
            ASSERT_TRUE(Insert(*file));
        }
        for (int i = 0; i < kRows; ++i) {
            SetRow(*file, keyOf(i).c_str(), 1000 + i);
            file->FindField("t")->SetText(std::string(100, 'x').c_str());
            bool inserted = false;
            ASSERT_TRUE(file->SaveUpdate(false, inserted));
        }
        // A row inserted now follows the last row in its new place; rows deleted between the
        // first and the last leave the moved rows linked.
        SetRow(*file, keyOf(kRows).c_str(), 1000 + kRows);
        ASSERT_TRUE(Insert(*file));
        for (int i = 1; i < kRows; i += 2) {
            SetRow(*file, keyOf(i).c_str(), 0);
            ASSERT_TRUE(file->Delete());
        }
        file->Close();
    }
    auto file = Open(kOldMode);
    std::vector<int32_t> expected;
    for (int i = 0; i <= kRows; ++i) {
        SetRow(*file, keyOf(i).c_str(), 0);
        if (i % 2 == 1) {
            EXPECT_FALSE(file->Find()) << keyOf(i);
            continue;
        }
        ASSERT_TRUE(file->Find()) << keyOf(i);
        EXPECT_EQ(NumberOf(*file), 1000 + i);
        expected.push_back(i);
    }
    RowCursor cursor(*file);
    std::vector<int32_t> order;
    while (cursor.Next()) {
        order.push_back(NumberOf(*file) - 1000);
    }
    EXPECT_EQ(order, expected);
}

// Rows deleted from the middle and from the end of the insertion order leave it whole for the
// rows after them, before and after a reopen.
TEST_F(HashFileTest, TheInsertionOrderHoldsThroughDeletesInItsMiddleAndAtItsEnd) {
    const auto scan = [](HashFile& file) {
        std::string keys;
        RowCursor cursor(file);
        TextString key;
        while (cursor.Next()) {
            file.FindField("k")->GetText(key);
            keys += key.GetText();
        }
        return keys;
    };
    auto file = Create();
    for (const char* key : {"a", "b", "c", "d"}) {
        SetRow(*file, key, 0);
        ASSERT_TRUE(Insert(*file));
    }
    for (const char* key : {"b", "c", "d"}) {
        SetRow(*file, key, 0);
        ASSERT_TRUE(file->Delete());
    }
    SetRow(*file, "e", 0);
    ASSERT_TRUE(Insert(*file));
    EXPECT_EQ(scan(*file), "ae");
    file->Close();
    file = Open(kOldMode);
    EXPECT_EQ(scan(*file), "ae");
}

// The records of one key hash keep their chain order through inserts, moves and deletes at
// any place, also where only a collision of hashes would put two different keys.
TEST(HashKeyIndexTest, RecordsOfOneHashKeepTheirOrderThroughChanges) {
    HashKeyIndex index;
    index.Reset(10);
    index.AddSlot(3, {{7, 100}, {7, 200}, {7, 300}, {8, 400}});
    EXPECT_TRUE(index.HasSlot(3));
    EXPECT_FALSE(index.HasSlot(4));
    index.AddFirst(7, 50);
    index.Move(7, 200, 250);
    index.Remove(7, 300);
    index.Remove(7, 50);
    EXPECT_EQ(RecordsOf(index, 7), (std::vector<uint32_t>{100, 250}));
    EXPECT_EQ(RecordsOf(index, 8), (std::vector<uint32_t>{400}));
    // The search stops at the first record its caller accepts.
    EXPECT_EQ(index.FindFirst(7, [](uint32_t offset) { return offset == 250; }), 250u);
    EXPECT_EQ(index.FindFirst(7, [](uint32_t) { return false; }), 0u);
    index.Remove(7, 100);
    index.Remove(7, 250);
    EXPECT_TRUE(RecordsOf(index, 7).empty());
    // A reset forgets every slot and record.
    index.Reset(10);
    EXPECT_FALSE(index.HasSlot(3));
    EXPECT_TRUE(RecordsOf(index, 8).empty());
}

// Records added, moved and removed in a random order, half of them under sixteen hashes that
// share their low bits: the index grows many times over, splitting buckets that hold them,
// reuses the places of removed records, and every hash keeps its own records in their order.
TEST(HashKeyIndexTest, OrderHoldsWhileTheIndexGrowsAndReusesPlaces) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        HashKeyIndex index;
        index.Reset(10);
        std::map<uint32_t, std::vector<uint32_t>> expected;
        index.AddSlot(3, {{64, 1}, {64, 2}, {5, 3}});
        expected[64] = {1, 2};
        expected[5] = {3};
        uint32_t nextOffset = 4;
        for (int step = 0; step < 3000; ++step) {
            const uint32_t hash = random() % 2 == 0 ? random() % 16 * 64 : random();
            std::vector<uint32_t>& records = expected[hash];
            const uint32_t choice = random();
            if (choice % 4 < 2 || records.empty()) {
                index.AddFirst(hash, nextOffset);
                records.insert(records.begin(), nextOffset++);
            } else if (choice % 4 == 2) {
                const auto place = records.begin() + choice / 4 % records.size();
                index.Remove(hash, *place);
                records.erase(place);
            } else {
                uint32_t& record = records[choice / 4 % records.size()];
                index.Move(hash, record, nextOffset);
                record = nextOffset++;
            }
            if (step % 20 == 0 || step == 2999) {
                for (uint32_t family = 0; family < 16; ++family) {
                    ASSERT_EQ(RecordsOf(index, family * 64), expected[family * 64])
                        << round << " " << step;
                }
                ASSERT_EQ(RecordsOf(index, hash), records) << round << " " << step;
            }
        }
        for (const auto& [hash, records] : expected) {
            ASSERT_EQ(RecordsOf(index, hash), records) << round << " " << hash;
        }
    }
}

// A full cache makes room with the page used longest ago, writing it first when it changed; a
// page read again counts as used anew. Only blocks the file holds cost a transfer to read: a
// block past its end reads as zero bytes.
TEST_F(HashFileTest, AFullCacheGivesUpThePageUsedLongestAgo) {
    uint32_t transfers = 0;
    BlockFile file(path.c_str(), kNewMode, &transfers);
    BlockCache cache(4 * BlockFile::kBlockSize, file);
    const auto write = [&cache](uint32_t page) {
        const auto byte = static_cast<uint8_t>(page + 1);
        cache.Write(page * BlockFile::kBlockSize, &byte, 1);
    };
    const auto read = [&cache](uint32_t page) {
        uint8_t byte = 0;
        cache.Read(page * BlockFile::kBlockSize, &byte, 1);
        return byte;
    };
    for (uint32_t page = 0; page < 4; ++page) {
        write(page);
    }
    EXPECT_EQ(read(0), 1);
    write(4);  // page 1 goes, written first
    EXPECT_EQ(transfers, 1U);
    EXPECT_EQ(read(0), 1);
    EXPECT_EQ(transfers, 1U);
    EXPECT_EQ(read(1), 2);  // page 2 goes, written first, and page 1 is read back
    EXPECT_EQ(transfers, 3U);
    EXPECT_EQ(cache.GetPageCount(), 4);
    // After a flush every page is clean: one that goes costs no write.
    cache.Flush();
    const uint32_t flushed = transfers;
    EXPECT_EQ(read(5), 0);
    EXPECT_EQ(transfers, flushed);
    file.Close();
}

}  // namespace
