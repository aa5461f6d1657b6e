#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datastores/objectfile/IndexedObjectFile.h"
#include "datastores/objectfile/ObjectFile.h"
#include "datastores/objectfile/ObjectFileException.h"
#include "datastores/objectfile/ObjectFileRequest.h"
#include "datastores/objectfile/ObjectFileWords.h"
#include "datastores/objectfile/ObjectTreeFile.h"
#include "datastores/objects/ObjectStore.h"
#include "foundation/LittleEndian.h"
#include "foundation/StringList.h"
#include "support/FileSizeLimit.h"
#include "support/TempDirectory.h"

namespace {

constexpr int kTimestampOffset = 24;
constexpr int kTimestampSize = 20;

class ObjectFileTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return directory.Path(name); }

    ObjectPool& Pool(const char* name = "p") { return *store.GetOrCreatePool(name); }

    ObjectFileRequest Request(const std::string& path, ObjectPool& pool,
                              const char* password = "") {
        return ObjectFileRequest(path.c_str(), &pool, &pool.GetDeletedFileIds(), password,
                                 &pool.GetBoundObjectFile());
    }

    int32_t Create(const char* pool, int32_t parent, const char* name) {
        return store.CreateObject(pool, parent, "name", name, nullptr);
    }

    // The objects of a pool depth first, each as its name with its children in brackets.
    std::string Shape(const StoreObject& object) const {
        std::string text;
        for (StoreObject* child = object.GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            TextString name;
            store.GetFieldText(child->GetId(), "name", name);
            text += name.GetText();
            if (child->GetFirstChild() != nullptr) {
                text += "(" + Shape(*child) + ")";
            }
            text += " ";
        }
        return text;
    }

    std::string ShapeAfterLoad(const std::string& path, const char* password = "") {
        ObjectPool& pool = Pool("check");
        Request(path, pool, password).Load();
        std::string shape = Shape(pool);
        store.DeletePool("check");
        return shape;
    }

    std::vector<std::string> Dump(const std::string& path, const char* password = "") {
        const std::string dumpPath = path + ".dump";
        ObjectFileRequest(path.c_str(), nullptr, nullptr, password, nullptr).Dump(dumpPath.c_str());
        return ReadFileLines(dumpPath);
    }

    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    static std::string Failure(const std::function<void()>& operation) {
        try {
            operation();
        } catch (const ObjectFileException& error) {
            return error.GetText();
        }
        return "no failure";
    }

    static void Patch(const std::string& path, int offset, uint32_t value) {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        uint8_t bytes[4];
        PutLe32(bytes, value);
        file.seekp(offset);
        file.write(reinterpret_cast<const char*>(bytes), 4);
    }

    static int BlockOffset(int32_t n) { return 72 + (n - 1) * 512; }

    // The FOID index as a dump lists it: the master's entries, and each top-level or index
    // page's entries by the page's block number.
    struct DumpedIndex {
        std::map<int32_t, int32_t> master;
        std::map<int32_t, std::map<int32_t, int32_t>> pages;

        // The object chain the dump gives for a FOID; 0 when it lists none.
        int32_t ChainOf(int32_t foid) const {
            const int32_t topLevel = EntryOf(master, foid / 1000000);
            const int32_t page = EntryOf(PageOf(topLevel), foid % 1000000 / 1000);
            return EntryOf(PageOf(page), foid % 1000);
        }
        std::map<int32_t, int32_t> PageOf(int32_t block) const {
            const auto found = pages.find(block);
            return found != pages.end() ? found->second : std::map<int32_t, int32_t>();
        }
        static int32_t EntryOf(const std::map<int32_t, int32_t>& entries, int32_t at) {
            const auto found = entries.find(at);
            return found != entries.end() ? found->second : 0;
        }
    };

    static DumpedIndex IndexOf(const std::vector<std::string>& dump) {
        DumpedIndex index;
        std::map<int32_t, int32_t>* entries = nullptr;
        for (const std::string& line : dump) {
            int32_t block = 0;
            int32_t at = 0;
            int32_t value = 0;
            if (line == "---MasterIndex---") {
                entries = &index.master;
            } else if (std::sscanf(line.c_str(), "TopLevelIndexBlockNumber=%d", &block) == 1 ||
                       std::sscanf(line.c_str(), "IndexBlockNumber=%d", &block) == 1) {
                entries = &index.pages[block];
            } else if (line.rfind("---Level", 0) == 0) {
                entries = nullptr;
            } else if (entries != nullptr &&
                       (std::sscanf(line.c_str(), "index_page_block_number[%d]=%d", &at, &value) ==
                            2 ||
                        std::sscanf(line.c_str(), "object_block_number[%d]=%d", &at, &value) ==
                            2)) {
                (*entries)[at] = value;
            }
        }
        return index;
    }

    TempDirectory directory;
    ObjectStore store;
};

TEST_F(ObjectFileTest, EmptyPoolGivesTheBareHeaderAndLoadsEmpty) {
    const std::string path = PathOf("empty.obj");
    Request(path, Pool()).Save();
    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 72U);
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x7C\xE0\xBA\xCF\0\0\0\0\x01\0\0\0", 12));
    EXPECT_EQ(bytes.substr(44, 28), std::string(28, '\0'));

    ObjectPool& pool = Pool("q");
    Create("q", 0, "old");
    Request(path, pool).Load();
    EXPECT_EQ(pool.GetChildCount(), 0);
}

TEST_F(ObjectFileTest, ChainsTakeOneBlockPer505BytesAndReuseFreedBlocksLastFirst) {
    const std::string path = PathOf("chains.obj");
    ObjectFile file;
    file.Open(path.c_str(), ObjectFile::kCreateMode, 0, nullptr);
    EXPECT_EQ(Failure([&] {
                  uint8_t block[512];
                  file.ReadBlock(1, block);
              }),
              "Object file format error - reading illegal block number 1");
    const int32_t one = file.WriteChain(TextString(std::string(505, 'a').c_str()), 3);
    EXPECT_EQ(file.GetHighestBlock(), 1);
    const int32_t two = file.WriteChain(TextString(std::string(506, 'b').c_str()), 3);
    EXPECT_EQ(file.GetHighestBlock(), 3);
    TextString data;
    file.ReadChain(two, 3, data);
    EXPECT_EQ(data.GetLength(), 506);
    EXPECT_EQ(file.RewriteChain(two, TextString(std::string(600, 'c').c_str()), 3), two);
    EXPECT_NE(file.RewriteChain(two, TextString("short"), 3), two);
    EXPECT_EQ(Failure([&] { file.ReadChain(one, 2, data); }),
              "Internal system error - loaded block 1 is not correct format (2) - file is "
              "corrupted");
    EXPECT_EQ(file.WriteChain(TextString(), 3), 0);
    file.Close();
}

// A block is never freed twice nor handed out while a chain holds it: a free list that names a
// block in use is refused before the block is written over.
TEST_F(ObjectFileTest, BlocksInUseAreNeitherFreedTwiceNorHandedOut) {
    const std::string path = PathOf("free.obj");
    ObjectFile file;
    file.Open(path.c_str(), ObjectFile::kCreateMode, 0, nullptr);
    const int32_t kept = file.WriteChain(TextString("kept"), 3);
    const int32_t freed = file.WriteChain(TextString("freed"), 3);
    file.FreeChain(freed);
    EXPECT_EQ(Failure([&] { file.FreeChain(freed); }),
              "Internal system error - freed block 2 is already free'd");
    EXPECT_EQ(file.WriteChain(TextString("new"), 3), freed);
    EXPECT_EQ(file.WriteChain(TextString("newer"), 3), 3);
    file.Close();

    // The header's free list names the block of "kept".
    Patch(path, 12, static_cast<uint32_t>(kept));
    ObjectFile damaged;
    damaged.Open(path.c_str(), ObjectFile::kUpdateMode, 0, nullptr);
    EXPECT_EQ(Failure([&] { damaged.WriteChain(TextString("over"), 3); }),
              "Internal system error - free block 1 is not correct format - file is corrupted");
    TextString data;
    damaged.ReadChain(kept, 3, data);
    EXPECT_STREQ(data.GetText(), "kept");
    damaged.Close();
}

// A value rewritten shorter in the same blocks leaves none of the old value's bytes behind
// the new data.
TEST_F(ObjectFileTest, AShorterRewriteLeavesNothingOfTheOldValue) {
    const std::string path = PathOf("rewrite.obj");
    ObjectFile file;
    file.Open(path.c_str(), ObjectFile::kCreateMode, 0, nullptr);
    const int32_t first = file.WriteChain(TextString(std::string(600, 'c').c_str()), 3);
    EXPECT_EQ(file.RewriteChain(first, TextString(std::string(506, 'd').c_str()), 3), first);
    file.Close();
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'd'), 506);
    EXPECT_EQ(bytes.find('c'), std::string::npos);
}

TEST_F(ObjectFileTest, UpdateHandsOutTheLowestFreeFoidAndSkipsFullPages) {
    const std::string path = PathOf("index.obj");
    std::ofstream(path).close();
    IndexedObjectFile file;
    file.Open(path.c_str(), ObjectFile::kUpdateMode, 0, nullptr);
    ASSERT_TRUE(file.IsNewFile());
    for (int32_t foid = 1; foid <= 999; ++foid) {
        ASSERT_EQ(file.Allocate(), foid);
        file.Set(foid, 1);
    }
    EXPECT_EQ(file.Allocate(), 1000);
    file.Remove(5);
    EXPECT_EQ(file.Lookup(5), 0);
    EXPECT_EQ(file.Allocate(), 5);
    // A reserved FOID is not handed out again, and reads as unknown.
    EXPECT_EQ(file.Lookup(1000), 0);
    EXPECT_EQ(file.Allocate(), 1001);
    file.Close();
    // An index whose first page, or first million FOIDs, holds nothing (its objects were all
    // deleted before the save) hands out FOID 1 first: FOID 0 means no object.
    for (const int32_t only : {1500, 1000500}) {
        const std::string sparsePath = PathOf("sparse.obj");
        std::ofstream(sparsePath).close();
        IndexedObjectFile sparse;
        sparse.Open(sparsePath.c_str(), ObjectFile::kUpdateMode, 0, nullptr);
        sparse.Set(only, 1);
        EXPECT_EQ(sparse.Allocate(), 1) << only;
        EXPECT_EQ(sparse.Allocate(), 2) << only;
        sparse.Close();
    }
    // Every other page has no FOID 0 to leave out: its last entry is handed out once the rest
    // are taken, within the first million FOIDs and beyond them.
    for (const int32_t pageStart : {1000, 1000000}) {
        const std::string pagesPath = PathOf("pages.obj");
        std::ofstream(pagesPath).close();
        IndexedObjectFile pages;
        pages.Open(pagesPath.c_str(), ObjectFile::kUpdateMode, 0, nullptr);
        for (int32_t foid = 1; foid < pageStart + 999; ++foid) {
            pages.Set(foid, 1);
        }
        EXPECT_EQ(pages.Allocate(), pageStart + 999) << pageStart;
    }
}

// The index is written and read back across its page bounds: the first and last entry of an
// index page, and top-level pages (a million FOIDs each) beyond the first.
TEST_F(ObjectFileTest, TheIndexSurvivesAReopenAcrossItsPageBounds) {
    const std::string path = PathOf("wide.obj");
    std::ofstream(path).close();
    std::vector<std::pair<int32_t, int32_t>> entries;
    {
        IndexedObjectFile file;
        file.Open(path.c_str(), ObjectFile::kUpdateMode, 0, nullptr);
        for (const int32_t foid : {1, 999, 1000, 999999, 1000000, 2999999}) {
            entries.emplace_back(foid, file.WriteChain(TextString("record"), 3));
            file.Set(foid, entries.back().second);
        }
        file.Close();
    }
    // The dump lists every entry, and no other, where the index holds it.
    const DumpedIndex dumped = IndexOf(Dump(path));
    size_t listed = 0;
    for (const auto& [block, page] : dumped.pages) {
        listed += page.size();
    }
    // Three top-level pages, five index pages below them, six objects.
    EXPECT_EQ(dumped.master.size(), 3U);
    EXPECT_EQ(listed, 5 + entries.size());
    for (const auto& [foid, chain] : entries) {
        EXPECT_EQ(dumped.ChainOf(foid), chain) << foid;
    }
    IndexedObjectFile file;
    file.Open(path.c_str(), ObjectFile::kUpdateMode, 0, nullptr);
    for (const auto& [foid, chain] : entries) {
        EXPECT_EQ(file.Lookup(foid), chain) << foid;
    }
    for (const int32_t foid : {2, 998, 1001, 1999999, 3000000}) {
        EXPECT_EQ(file.Lookup(foid), 0) << foid;
    }
    file.Close();
    // Each save of the index frees the blocks of the one before: a round that adds one small
    // record grows the file by that record's block at the most.
    std::vector<std::uintmax_t> sizes{std::filesystem::file_size(path)};
    for (int round = 0; round < 3; ++round) {
        IndexedObjectFile again;
        again.Open(path.c_str(), ObjectFile::kUpdateMode, 0, nullptr);
        again.Set(2 + round, again.WriteChain(TextString("more"), 3));
        again.Close();
        sizes.push_back(std::filesystem::file_size(path));
        EXPECT_LE(sizes.back() - sizes[sizes.size() - 2], 512u) << round;
    }
}

TEST_F(ObjectFileTest, SaveGivesFoidsDepthFirstAndLoadRestoresThePool) {
    const std::string path = PathOf("tree.obj");
    const int32_t first = Create("p", 0, "a");
    const int32_t child = Create("p", first, "a1");
    const int32_t second = Create("p", 0, "b");
    store.SetFieldValue(second, "data", "x\ny\0z", nullptr, true, 0);
    Request(path, Pool()).Save();
    EXPECT_EQ(store.FindObject(first)->GetFileObjectId(), 1);
    EXPECT_EQ(store.FindObject(child)->GetFileObjectId(), 2);
    EXPECT_EQ(store.FindObject(second)->GetFileObjectId(), 3);
    const std::vector<std::string> dump = Dump(path);
    EXPECT_TRUE(Has(dump, "FOID_value[0]=1"));
    EXPECT_TRUE(Has(dump, "FOID_value[1]=3"));
    EXPECT_TRUE(Has(dump, "FileFixedHeader=-809836420"));
    EXPECT_TRUE(Has(dump, "FieldName[1]=name"));
    EXPECT_TRUE(Has(dump, "FieldLine[1]=a1"));
    EXPECT_EQ(ShapeAfterLoad(path), "a(a1 ) b ");
}

TEST_F(ObjectFileTest, UpdateRemovesAddsAndRewritesChangedSubtrees) {
    const std::string path = PathOf("update.obj");
    const int32_t a = Create("p", 0, "a");
    const int32_t a1 = Create("p", a, "a1");
    const int32_t b = Create("p", 0, "b");
    const int32_t b1 = Create("p", b, "b1");
    ObjectPool& pool = Pool();
    Request(path, pool).Save();

    // The only child goes: its list stays as an empty level and its FOID is free again.
    store.DeleteObject(a1, false, nullptr, nullptr);
    Request(path, pool).Update();
    EXPECT_EQ(ShapeAfterLoad(path), "a b(b1 ) ");
    EXPECT_TRUE(Has(Dump(path), "child_count=0"));
    const int32_t c = Create("p", 0, "c");
    Request(path, pool).Update();
    EXPECT_EQ(store.FindObject(c)->GetFileObjectId(), 2);

    // New objects at the end keep the pool's order.
    Create("p", 0, "d");
    Create("p", 0, "e");
    Create("p", 0, "f");
    Request(path, pool).Update();
    EXPECT_EQ(ShapeAfterLoad(path), "a b(b1 ) c d e f ");

    // A changed object is written anew with its whole subtree, on the lowest free FOIDs.
    store.SetFieldValue(b, "name", "B", nullptr, true, 0);
    EXPECT_EQ(store.FindObject(b)->GetFileObjectId(), 0);
    Request(path, pool).Update();
    EXPECT_EQ(store.FindObject(b)->GetFileObjectId(), 3);
    EXPECT_EQ(store.FindObject(b1)->GetFileObjectId(), 4);
    EXPECT_EQ(ShapeAfterLoad(path), "a B(b1 ) c d e f ");
    // A new object deeper down is found under the stored objects above it.
    Create("p", b1, "b1x");
    Request(path, pool).Update();
    EXPECT_EQ(ShapeAfterLoad(path), "a B(b1(b1x ) ) c d e f ");

    // Children moved to another pool leave the stored parent's list.
    const int32_t b2 = Create("p", b, "b2");
    Request(path, pool).Update();
    store.MoveChildrenToPool(b, "", "", "q");
    Request(path, pool).Update();
    EXPECT_EQ(ShapeAfterLoad(path), "a B c d e f ");
    store.MoveChildrenUnder(store.FindPool("q")->GetId(), "name", "b1", b);
    store.MoveObjectUnder(b2, b);
    Request(path, pool).Update();
    EXPECT_EQ(ShapeAfterLoad(path), "a B(b1(b1x ) b2 ) c d e f ");
    store.MoveChildrenUnder(b, "", "", c);
    Request(path, pool).Update();
    EXPECT_EQ(ShapeAfterLoad(path), "a B c(b1(b1x ) b2 ) d e f ");
    store.MoveChildrenUnder(c, "", "", b);
    Request(path, pool).Update();
    EXPECT_EQ(ShapeAfterLoad(path), "a B(b1(b1x ) b2 ) c d e f ");

    // Loaded, changed and updated, the file still equals the pool.
    ObjectPool& loaded = Pool("l");
    Request(path, loaded).Load();
    const int32_t firstLoaded = loaded.GetFirstChild()->GetId();
    Create("l", firstLoaded, "new");
    store.MoveObjectLast(firstLoaded);
    Request(path, loaded).Update();
    EXPECT_EQ(ShapeAfterLoad(path), "B(b1(b1x ) b2 ) c d e f a(new ) ");

    // A field created on a stored object and filled through the field itself (as a link of an
    // external group fills it) is written at the next update.
    store.GetOrCreateObjectField(firstLoaded, "extra")->AddLine(TextString("linked"));
    Request(path, loaded).Update();
    ObjectPool& check = Pool("check");
    Request(path, check).Load();
    TextString extra;
    store.GetFieldText(check.GetLastChild()->GetId(), "extra", extra);
    EXPECT_STREQ(extra.GetText(), "linked");
}

// A level list of two blocks that shrinks to one when an object leaves it is written anew on
// the block freed last: the header and the objects left in the list must follow it, for this
// load and for the next removal.
TEST_F(ObjectFileTest, ALongTopLevelListThatMovesIsFollowed) {
    const std::string path = PathOf("long.obj");
    std::vector<int32_t> ids;
    // 63 entries of 8 bytes after the count and owner take two blocks of 505 bytes, 62 one.
    for (int i = 0; i < 63; ++i) {
        ids.push_back(Create("p", 0, std::to_string(i).c_str()));
    }
    ObjectPool& pool = Pool();
    Request(path, pool).Save();
    const auto shapeWithout = [](int gone) {
        std::string shape;
        for (int i = gone + 1; i < 63; ++i) {
            shape += std::to_string(i) + " ";
        }
        return shape;
    };
    store.DeleteObject(ids[0], false, nullptr, nullptr);
    Request(path, pool).Update();
    EXPECT_EQ(ShapeAfterLoad(path), shapeWithout(0));
    store.DeleteObject(ids[1], false, nullptr, nullptr);
    Request(path, pool).Update();
    EXPECT_EQ(ShapeAfterLoad(path), shapeWithout(1));
}

// The object editor walks and edits stored objects through their interface; each kind of edit
// alone (a deleted child, a field emptied, a line added, a field replaced) is written at the
// next update.
TEST_F(ObjectFileTest, EditsThroughTheEditorInterfaceReachTheFileAtUpdate) {
    const std::string path = PathOf("edited.obj");
    const int32_t a = Create("p", 0, "a");
    Create("p", a, "a1");
    Create("p", a, "a2");
    const int32_t b = Create("p", 0, "b");
    Create("p", b, "b1");
    Create("p", 0, "c");
    Create("p", 0, "d");
    Request(path, Pool()).Save();

    ObjectPool& loaded = Pool("l");
    Request(path, loaded).Load();
    StoreObject& first = *loaded.GetFirstChild();
    StoreObject& second = *first.GetNextSibling();
    StoreObject& third = *second.GetNextSibling();
    StoreObject& fourth = *loaded.GetLastChild();
    std::string children;
    for (StoreObjectInterface* child = first.FirstChild(); child != nullptr;
         child = first.NextChild()) {
        child->SelectField("name", true);
        TextString line;
        while (child->NextLine(line)) {
            children += std::string(line.GetText()) + " ";
        }
    }
    EXPECT_EQ(children, "a1 a2 ");
    first.SelectField("missing", true);
    first.AddLine(TextString("nowhere"));
    EXPECT_EQ(first.FindField("missing"), nullptr);

    second.SelectField("name", false);
    second.ClearField();
    second.AddLine(TextString("B"));
    third.SelectField("name", false);
    third.AddLine(TextString("2"));
    fourth.SelectField("name", false);
    fourth.ClearField();
    second.SelectField("note", false);
    second.AddLine(TextString("n1"));
    second.AddLine(TextString("n2"));
    // A child of another object is not the first's to delete.
    first.DeleteChild(second.FirstChild());
    first.DeleteChild(first.FirstChild());
    Request(path, loaded).Update();
    EXPECT_EQ(ShapeAfterLoad(path), "a(a2 ) B(b1 ) c 2  ");
    ObjectPool& check = Pool("check");
    Request(path, check).Load();
    StringList note;
    store.GetFieldLines(check.GetFirstChild()->GetNextSibling()->GetId(), "note", note);
    EXPECT_EQ(note.GetCount(), 2);
}

TEST_F(ObjectFileTest, UpdateOfAnotherFileSavesThePoolInsteadOfMixingFoids) {
    const std::string first = PathOf("first.obj");
    const std::string second = PathOf("second.obj");
    Create("p", 0, "a");
    Create("p", 0, "b");
    Request(first, Pool()).Save();
    Create("q", 0, "x");
    Create("q", 0, "y");
    Create("q", 0, "z");
    Request(second, Pool("q")).Save();

    ObjectPool& pool = Pool("r");
    Request(first, pool).Load();
    store.DeleteObject(pool.GetFirstChild()->GetId(), false, nullptr, nullptr);
    Create("r", 0, "c");
    Request(second, pool).Update();
    EXPECT_EQ(ShapeAfterLoad(second), "b c ");

    // An object moved between pools removes its record from its own pool's file only.
    ObjectPool& other = Pool("q");
    Request(second, other).Load();
    Request(first, Pool("p")).Load();
    store.MoveObjectToPool(Pool("p").GetFirstChild()->GetId(), "q");
    Request(second, other).Update();
    Request(first, Pool("p")).Update();
    EXPECT_EQ(ShapeAfterLoad(first), "b ");
    EXPECT_EQ(ShapeAfterLoad(second), "b c a ");

    // Two pools loaded from one file: once one has updated it, the other saves it whole.
    ObjectPool& one = Pool("one");
    ObjectPool& two = Pool("two");
    Request(second, one).Load();
    Request(second, two).Load();
    store.DeleteObject(one.GetFirstChild()->GetId(), false, nullptr, nullptr);
    Create("one", 0, "d");
    Request(second, one).Update();
    store.DeleteObject(two.GetLastChild()->GetId(), false, nullptr, nullptr);
    Request(second, two).Update();
    EXPECT_EQ(ShapeAfterLoad(second), "b c ");
}

TEST_F(ObjectFileTest, UpdateOfAMissingFileWritesWhatSaveWrites) {
    Create("p", 0, "a");
    Create("p", Create("p", 0, "b"), "b1");
    Request(PathOf("saved.obj"), Pool()).Save();
    Request(PathOf("updated.obj"), Pool()).Update();
    std::string saved = ReadFileBytes(PathOf("saved.obj"));
    std::string updated = ReadFileBytes(PathOf("updated.obj"));
    ASSERT_EQ(saved.size(), updated.size());
    saved.replace(kTimestampOffset, kTimestampSize, kTimestampSize, ' ');
    updated.replace(kTimestampOffset, kTimestampSize, kTimestampSize, ' ');
    EXPECT_EQ(saved, updated);
}

TEST_F(ObjectFileTest, PasswordsScrambleTheFileAndMustMatch) {
    const std::string locked = PathOf("locked.obj");
    const std::string open = PathOf("open.obj");
    Create("p", 0, "secret");
    Request(locked, Pool(), "key").Save();
    Request(open, Pool()).Save();
    EXPECT_EQ(ReadFileBytes(locked).find("secret"), std::string::npos);
    EXPECT_EQ(ShapeAfterLoad(locked, "key"), "secret ");
    EXPECT_EQ(Failure([&] { ShapeAfterLoad(locked); }), "Illegal format of object file");
    for (const char* other : {"other", "kez", "ke", "keyy"}) {
        EXPECT_EQ(Failure([&] { ShapeAfterLoad(locked, other); }), "Illegal format of object file")
            << other;
    }
    EXPECT_EQ(Failure([&] { ShapeAfterLoad(open, "key"); }), "Incorrect format of Object File");

    // A file refused for an update is not kept locked against the next writer.
    ObjectFile refused;
    EXPECT_EQ(Failure([&] { refused.Open(locked.c_str(), ObjectFile::kUpdateMode, 0, "other"); }),
              "Illegal format of object file");
    ObjectFile next;
    next.Open(locked.c_str(), ObjectFile::kUpdateMode, 0, "key");
    next.Close();
    EXPECT_EQ(ShapeAfterLoad(locked, "key"), "secret ");
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        hex += kDigits[static_cast<uint8_t>(byte) >> 4];
        hex += kDigits[static_cast<uint8_t>(byte) & 15];
    }
    return hex;
}

// A file written with a password holds the bytes it held in earlier builds, so that every build
// opens it: the header (its time stamp aside) and the blocks. A password of one character
// scrambles the file too, and each character of a long one counts.
TEST_F(ObjectFileTest, ScrambledFilesKeepTheirBytesAcrossBuilds) {
    const struct {
        const char* password;
        const char* header;
        const char* block;
    } cases[] = {
        {"k",
         "1488d221e310f1c7c723ea8fca4e470232e2e8e231d050d341df"
         "f51249794e985b6c2643f845eb5faefd05a04def1187aa9f90b7",
         "0000008684789adccd39e38ac04a4a0e7ae8f9fe3dcb38bb"},
        {"a password of more than 24 characters",
         "b7c00dafc441583f28c9aecce59a3f1cc0d6482dc4232f48970a"
         "03bf28d272dda161c1de5b12d96a794d33fbb69b6ed67924b946",
         "a348df08a329332422d3a7c9ef9e321088dc5931c8384720"},
    };
    for (const auto& c : cases) {
        const std::string path = PathOf("scrambled.obj");
        ObjectFile file;
        file.Open(path.c_str(), ObjectFile::kCreateMode, 0, c.password);
        file.WriteChain(TextString("scrambled bytes"), 3);
        file.Close();
        std::string bytes = ReadFileBytes(path);
        ASSERT_EQ(bytes.size(), 72U + 512U);
        const std::string header =
            bytes.substr(0, kTimestampOffset) + bytes.substr(kTimestampOffset + kTimestampSize, 28);
        EXPECT_EQ(Hex(header), c.header) << c.password;
        EXPECT_EQ(Hex(bytes.substr(72, 24)), c.block) << c.password;
        ObjectFile reader;
        reader.Open(path.c_str(), ObjectFile::kReadMode, 0, c.password);
        TextString data;
        reader.ReadChain(1, 3, data);
        EXPECT_STREQ(data.GetText(), "scrambled bytes") << c.password;
        reader.Close();
    }
}

TEST_F(ObjectFileTest, FileErrorsCarryTheOperationAndTheFileName) {
    const std::string missing = PathOf("missing.obj");
    EXPECT_EQ(Failure([&] { Request(missing, Pool()).Load(); }),
              "Error loading objects from file: No such file or directory [" + missing + "]");
    EXPECT_EQ(Failure([&] {
                  Request(missing, Pool()).Dump(PathOf("d.txt").c_str());
              }).rfind("Error dumping objects in file: ", 0),
              0U);
    std::ofstream(PathOf("short.obj")) << "forty bytes are not a header";
    EXPECT_EQ(Failure([&] { ShapeAfterLoad(PathOf("short.obj")); }),
              "Illegal length of header in object file");
    EXPECT_EQ(Failure([&] {
                  ObjectFileRequest(missing.c_str(), nullptr, nullptr, "", nullptr).Update();
              }),
              "Cannot update Object File from non-existing object");
    const std::string nowhere = PathOf("no/such.obj");
    Create("p", 0, "a");
    EXPECT_EQ(Failure([&] { Request(nowhere, Pool()).Save(); }),
              "Error saving objects to file: No such file or directory [" + nowhere + "]");
    // An update that cannot write (here the file size limit stops it, as a full disk would)
    // reports that, and the file keeps what it held.
    const std::string full = PathOf("full.obj");
    Request(full, Pool()).Save();
    Create("p", 0, "b");
    EXPECT_EQ(
        RunWithFileSizeLimit(std::filesystem::file_size(full),
                             [&] { return Failure([&] { Request(full, Pool()).Update(); }); }),
        "Error updating objects in file: File too large [" + full + "]");
    EXPECT_EQ(ShapeAfterLoad(full), "a ");
}

// The deepest tree a file takes is written and read back whole; one level more is refused and
// leaves no file.
TEST_F(ObjectFileTest, TreesUpToTheDepthLimitGoThroughAndDeeperOnesAreRefused) {
    constexpr int kMaxDepth = ObjectTreeFile::kMaxDepth;
    const auto makeChain = [&](const char* poolName, int depth) {
        int32_t parent = 0;
        for (int level = 0; level < depth; ++level) {
            parent = Create(poolName, parent, "x");
        }
    };
    const std::string deepest = PathOf("deepest.obj");
    makeChain("deepest", kMaxDepth);
    Request(deepest, Pool("deepest")).Save();
    ObjectPool& loaded = Pool("loaded");
    Request(deepest, loaded).Load();
    int depth = 0;
    for (const StoreObject* object = loaded.GetFirstChild(); object != nullptr;
         object = object->GetFirstChild()) {
        ++depth;
    }
    EXPECT_EQ(depth, kMaxDepth);

    const std::string tooDeep = PathOf("too-deep.obj");
    makeChain("tooDeep", kMaxDepth + 1);
    EXPECT_EQ(Failure([&] { Request(tooDeep, Pool("tooDeep")).Save(); }),
              "Object tree too deep for Object File");
    EXPECT_FALSE(std::filesystem::exists(tooDeep));
}

TEST_F(ObjectFileTest, AFailedSaveLeavesTheOldFile) {
    const std::string path = PathOf("kept.obj");
    Create("p", 0, "a");
    Request(path, Pool()).Save();
    const std::string before = ReadFileBytes(path);
    {
        ObjectFile file;
        file.Open(path.c_str(), ObjectFile::kCreateMode, 0, nullptr);
        file.WriteChain(TextString("partial"), 2);
    }
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(ShapeAfterLoad(path), "a ");
    // Opening another file drops the unfinished one, which the close of the other never writes.
    {
        const std::string other = PathOf("other.obj");
        Request(other, Pool("o")).Save();
        ObjectFile file;
        file.Open(path.c_str(), ObjectFile::kCreateMode, 0, nullptr);
        file.WriteChain(TextString("partial"), 2);
        file.Open(other.c_str(), ObjectFile::kReadMode, 0, nullptr);
        file.Close();
    }
    EXPECT_EQ(ReadFileBytes(path), before);

    // A save through a link replaces the file the link names.
    const std::string link = PathOf("link.obj");
    std::filesystem::create_symlink(path, link);
    Create("p", 0, "b");
    Request(link, Pool()).Save();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ShapeAfterLoad(path), "a b ");
}

// The listing names every header word, block and index entry of a small tree; only the times
// vary.
TEST_F(ObjectFileTest, DumpListsTheHeaderTheIndexAndTheTreeOfASmallFile) {
    const std::string path = PathOf("listed.obj");
    const int32_t a = Create("p", 0, "a");
    Create("p", a, "a1");
    const int32_t b = Create("p", 0, "b");
    store.SetFieldValue(b, "kind", "k", nullptr, true, 0);
    Request(path, Pool()).Save();
    std::vector<std::string> listed;
    for (const std::string& line : Dump(path)) {
        if (line.rfind("DumpTime=", 0) != 0 && line.rfind("last_update_timestamp=", 0) != 0) {
            listed.push_back(line);
        }
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"---DumpInfo---",
                                                "ObjectFileName=" + path,
                                                "BlockSize=512",
                                                "IndexSize=1000",
                                                "FileFixedHeader=-809836420",
                                                "SoftwareFormatNumber=1",
                                                "---Header---",
                                                "fixed_label=-809836420",
                                                "variable_label=0",
                                                "file_format_version=1",
                                                "first_free_block_number=0",
                                                "number_of_free_blocks=0",
                                                "highest_block_number_in_use=22",
                                                "master_index_block_number=22",
                                                "top_level_block_number=5",
                                                "this_file_is_encrypted=0",
                                                "---BlockMap---",
                                                "Map-0:          NCNNCIIIIIIIIIIIIIIIII",
                                                "---FreeBlockList---",
                                                "---MasterIndex---",
                                                "MasterIndexBlockNumber=22",
                                                "number_of_entries=1",
                                                "index_page_block_number[0]=21",
                                                "---TopLevelIndex---",
                                                "TopLevelIndexBlockNumber=21",
                                                "index_page_block_number[0]=13",
                                                "---Index---",
                                                "IndexBlockNumber=13",
                                                "unused_entries=996",
                                                "object_block_number[1]=3",
                                                "object_block_number[2]=1",
                                                "object_block_number[3]=4",
                                                "---Level---",
                                                "LevelBlockNumber=5",
                                                "LevelBlockLength=24",
                                                "child_count=2",
                                                "parent_node_block_number=0",
                                                "FOID_value[0]=1",
                                                "object_block_number[0]=3",
                                                "FOID_value[1]=3",
                                                "object_block_number[1]=4",
                                                "---Object---",
                                                "ObjectBlockNumber=3",
                                                "ObjectBlockLength=34",
                                                "child_list_block_number=2",
                                                "parent_child_list_block_number=5",
                                                "field_count=1",
                                                "FieldName[1]=name",
                                                "FieldLines[1]=1",
                                                "FieldLine[1]=a",
                                                "---Level---",
                                                "LevelBlockNumber=2",
                                                "LevelBlockLength=16",
                                                "child_count=1",
                                                "parent_node_block_number=3",
                                                "FOID_value[0]=2",
                                                "object_block_number[0]=1",
                                                "---Object---",
                                                "ObjectBlockNumber=1",
                                                "ObjectBlockLength=35",
                                                "child_list_block_number=0",
                                                "parent_child_list_block_number=2",
                                                "field_count=1",
                                                "FieldName[1]=name",
                                                "FieldLines[1]=1",
                                                "FieldLine[1]=a1",
                                                "---Object---",
                                                "ObjectBlockNumber=4",
                                                "ObjectBlockLength=56",
                                                "child_list_block_number=0",
                                                "parent_child_list_block_number=5",
                                                "field_count=2",
                                                "FieldName[1]=name",
                                                "FieldLines[1]=1",
                                                "FieldLine[1]=b",
                                                "FieldName[2]=kind",
                                                "FieldLines[2]=1",
                                                "FieldLine[2]=k"}));

    // Blocks that an update frees are listed from the first, as the header counts them.
    store.DeleteObject(a, false, nullptr, nullptr);
    Request(path, Pool()).Update();
    const std::vector<std::string> dump = Dump(path);
    std::string map;
    std::vector<int32_t> free;
    int32_t first = -1;
    int32_t count = -1;
    for (const std::string& line : dump) {
        int32_t n = 0;
        char blocks[101] = "";
        if (std::sscanf(line.c_str(), "Map-0: %100s", blocks) == 1) {
            map = blocks;
        } else if (std::sscanf(line.c_str(), "FreeBlockNumber=%d", &n) == 1) {
            free.push_back(n);
        }
        std::sscanf(line.c_str(), "first_free_block_number=%d", &first);
        std::sscanf(line.c_str(), "number_of_free_blocks=%d", &count);
    }
    ASSERT_GE(free.size(), 2U);
    EXPECT_EQ(free.front(), first);
    EXPECT_EQ(static_cast<int32_t>(free.size()), count);
    EXPECT_EQ(std::count(map.begin(), map.end(), 'F'), count);
    for (const int32_t n : free) {
        EXPECT_EQ(map.at(n - 1), 'F') << n;
    }
}

TEST_F(ObjectFileTest, DumpMapsFiftyBlocksALine) {
    for (const int blocks : {99, 120}) {
        const std::string path = PathOf("map.obj");
        ObjectFile file;
        file.Open(path.c_str(), ObjectFile::kCreateMode, 0, nullptr);
        while (file.GetHighestBlock() < blocks) {
            file.WriteChain(TextString("x"), 2);
        }
        file.Close();
        std::vector<std::string> map;
        std::vector<std::string> dump;
        EXPECT_EQ(Failure([&] { dump = Dump(path); }), "no failure");
        for (const std::string& line : dump) {
            if (line.rfind("Map-", 0) == 0) {
                map.push_back(line);
            }
        }
        ASSERT_EQ(map.size(), blocks == 99 ? 2U : 3U);
        EXPECT_EQ(map[0], "Map-0:          " + std::string(49, 'C'));
        EXPECT_EQ(map[1], "Map-50:         " + std::string(50, 'C'));
        if (blocks == 120) {
            EXPECT_EQ(map[2], "Map-100:        " + std::string(21, 'C'));
        }
    }
}

TEST_F(ObjectFileTest, CorruptFilesAreRefusedWithoutFollowingThemForever) {
    const std::string path = PathOf("corrupt.obj");
    const int32_t a = Create("p", 0, "a");
    Create("p", a, "a1");
    Request(path, Pool()).Save();
    const std::string good = ReadFileBytes(path);
    const auto restore = [&] { std::ofstream(path, std::ios::binary) << good; };
    // Blocks: 1 the child a1, 2 its level, 3 the object a, 4 the top level, then the index:
    // the master names the top-level page, whose first entry names the index page.
    const auto wordAt = [&](int offset) {
        return static_cast<int32_t>(
            GetLe32(reinterpret_cast<const uint8_t*>(good.data()) + offset));
    };
    const int32_t master = wordAt(44);
    const int32_t topPage = wordAt(BlockOffset(master) + 7 + 4);
    const int32_t indexPage = wordAt(BlockOffset(topPage) + 7);
    // The three bytes from offset 4 of a block: its data length and its kind.
    const auto shortened = [](uint32_t kind) { return (kind << 24) | (8u << 8); };
    struct Case {
        int offset;
        uint32_t value;
        const char* text;
    };
    const Case cases[] = {
        {BlockOffset(4), 4,
         "Internal system error - loaded block 4 is not correct format (2) - "
         "file is corrupted"},
        {BlockOffset(4), 999, "Object file format error - reading illegal block number 999"},
        {BlockOffset(4) + 7, 5000, "Illegal format of Object Load File"},
        {BlockOffset(3) + 7 + 12, 0x7FFFFFF0, "Illegal format of Object Load File"},
        {BlockOffset(3) + 7 + 20, 70000, "Illegal format of Object Load File"},
        {BlockOffset(2) + 7 + 12, 3, "Illegal format of Object Load File"},
        {BlockOffset(3) + 3, shortened(3), "Illegal format of Object Load File"},
        {BlockOffset(3) + 7 + 8, 1000, "Illegal format of Object Load File"},
        {BlockOffset(3) + 7 + 16, 0x7FFFFFFF, "Illegal format of Object Load File"},
        {BlockOffset(master) + 7, 0x7FFFFFFF, "Illegal format of Object Load File"},
        {BlockOffset(master) + 7 + 4, static_cast<uint32_t>(master),
         "Illegal format of Object Load File"},
        {BlockOffset(topPage) + 3, shortened(4), "Illegal format of Object Load File"},
        {BlockOffset(topPage) + 7 + 4, static_cast<uint32_t>(indexPage),
         "Illegal format of Object Load File"},
        {BlockOffset(indexPage) + 3, shortened(4), "Illegal format of Object Load File"},
        {20, 0x7FFFFFFF, "Illegal format of object file"},
        {20, 0xFFFFFFFF, "Illegal format of object file"},
        {4, 1, "Illegal format of object file"},
        {8, 2, "Illegal format version of object file"},
    };
    for (const Case& c : cases) {
        restore();
        Patch(path, c.offset, c.value);
        EXPECT_EQ(Failure([&] { ShapeAfterLoad(path); }), c.text) << c.offset;
        Failure([&] { Dump(path); });
        ObjectPool& pool = Pool("u");
        Failure([&] { Request(path, pool).Update(); });
    }
    // A line whose length runs past its object's data, or is negative.
    const int lineAt = static_cast<int>(
        GetLe32(reinterpret_cast<const uint8_t*>(good.data()) + BlockOffset(3) + 7 + 20));
    for (const uint32_t length : {uint32_t{400}, uint32_t{0xFFFFFFFF}}) {
        restore();
        Patch(path, BlockOffset(3) + 7 + lineAt, length);
        EXPECT_EQ(Failure([&] { ShapeAfterLoad(path); }), "Illegal format of Object Load File")
            << length;
    }
    // A file cut short of the blocks its header counts is refused at the first block it lacks
    // (the index is read first) and left as it is.
    restore();
    std::filesystem::resize_file(path, static_cast<uintmax_t>(BlockOffset(4) + 100));
    EXPECT_EQ(Failure([&] { ShapeAfterLoad(path); }),
              "Object file format error - reading illegal block number " + std::to_string(master));
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(BlockOffset(4) + 100));
    // A header that counts blocks beyond the file's end: an update that adds a block fails
    // without writing the blocks the file lacks.
    restore();
    Patch(path, 20, 100000);
    ObjectPool& loaded = Pool("v");
    Request(path, loaded).Load();
    Create("v", 0, "b");
    EXPECT_EQ(Failure([&] { Request(path, loaded).Update(); }),
              "Internal system error - free block 100001 is not correct format - file is "
              "corrupted");
    EXPECT_LT(std::filesystem::file_size(path), good.size() + 10 * ObjectFile::kBlockSize);
}

// Every word inside a chain's data reads back as written; a word before it or reaching past
// its end is a damaged file, not a read beyond the data.
TEST(ObjectFileWords, WordsInsideTheChainReadBackAndOthersAreAFormatError) {
    TextString data;
    AppendChainWord(data, -2);
    AppendChainWord(data, 0x01020304);
    EXPECT_EQ(ChainWordAt(data, 0), -2);
    EXPECT_EQ(ChainWordAt(data, 1), 0x01020304);
    for (const int64_t index : {int64_t{-1}, int64_t{2}}) {
        EXPECT_THROW(ChainWordAt(data, index), ObjectFileException) << index;
    }
    data.AppendChar('x');
    EXPECT_THROW(ChainWordAt(data, 2), ObjectFileException);
}

// The number of kills: FRELK_OBJECT_FILE_KILLS when set (the full run of scripts/), else a few
// that fit a unit test's time.
int KillCount() {
    const char* configured = std::getenv("FRELK_OBJECT_FILE_KILLS");
    return configured != nullptr && std::atoi(configured) > 0 ? std::atoi(configured) : 25;
}

// A writer that renames every object and updates the file over and over, killed at a random
// moment, leaves a file that loads as one whole version of the pool; the next save leaves no
// file of the killed writers behind.
TEST_F(ObjectFileTest, AnUpdateKilledAtAnyMomentLeavesTheOldOrTheNewPool) {
    constexpr int kObjects = 600;
    const std::string path = PathOf("killed.obj");
    std::vector<int32_t> ids;
    for (int i = 0; i < kObjects; ++i) {
        ids.push_back(Create("p", 0, "v0"));
    }
    ObjectPool& pool = Pool();
    Request(path, pool).Save();
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMicroseconds(0, 60000);
    const int kills = KillCount();
    int version = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            for (int round = 1;; ++round) {
                const std::string name = "v" + std::to_string(++version);
                for (const int32_t id : ids) {
                    store.SetFieldValue(id, "name", name.c_str(), nullptr, true, 0);
                }
                Request(path, pool).Update();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ObjectPool& check = Pool("check");
        ASSERT_EQ(Failure([&] { Request(path, check).Load(); }), "no failure") << "kill " << kill;
        std::set<std::string> names;
        for (StoreObject* child = check.GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            TextString name;
            store.GetFieldText(child->GetId(), "name", name);
            names.insert(name.GetText());
        }
        EXPECT_EQ(check.GetChildCount(), kObjects) << "kill " << kill;
        EXPECT_EQ(names.size(), 1u) << "kill " << kill;
        store.DeletePool("check");
    }
    Request(path, pool).Save();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.Root()), {}), 1);
}

}  // namespace
