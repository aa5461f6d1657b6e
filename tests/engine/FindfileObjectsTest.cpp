/*
 * Checks the objects that FINDFILE with OBJECTS builds from a directory tree. The script leaves
 * the id of the scan object in R; the tests then take the object store from the script's
 * environment and walk down from that id, finding each child by a field value. Store and ids
 * belong to the script's environment, so the script object must outlive the checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "datastores/objects/ObjectStoreState.h"
#include "engine/InterpreterCoreScript.h"
#include "engine/ProgramEnvironment.h"
#include "support/TempDirectory.h"

namespace {

// The first line of an object's field; empty when there is none.
std::string Field(ObjectStore& store, int32_t id, const char* name) {
    StringList lines;
    store.GetFieldLines(id, name, lines);
    const auto* first = static_cast<const TextItem*>(lines.GetFirst());
    return first != nullptr ? first->GetText() : "";
}

// The tree has sub and SUB as separate directories, and two files in sub/deep, so both merging by
// name and sharing of a parent can be seen.
TEST(FindfileObjects, FilesOfOneDirectoryShareOneChainOfDirectoryObjects) {
    TempDirectory tree;
    tree.Write("top.txt", "12");
    tree.Write("sub/deep/a.txt", std::string(600, 'a'));
    tree.Write("SUB/other.txt", "x");
    tree.Write("sub/deep/b.txt", "b");
    InterpreterCoreScript script;
    const std::string run = "FINDFILE R = \"" + tree.Path() +
                            "\" RECURSIVE OBJECTS POOL \"files\" SET \"KIND\" TO \"scan\";";
    // A failed run would leave no usable id in R, so the test stops here with the script's
    // message.
    ASSERT_EQ(script.Run(run.c_str()), 0) << script.message.GetText();
    ObjectStore& store = script.Environment().Family<ObjectStoreState>().GetStore();
    const int32_t scan = std::stoi(script.Variable("R").GetText().GetText());
    EXPECT_EQ(Field(store, scan, "ID"), "DIR");
    // Without FULLPATH the scan object's name is empty; the next test shows the root path there.
    EXPECT_EQ(Field(store, scan, "NAME"), "");
    EXPECT_EQ(Field(store, scan, "KIND"), "scan");
    EXPECT_EQ(store.PoolNameOf(scan).GetText(), std::string("files"));

    // The scan object holds top.txt and one directory object per directory name, whose case
    // does not count: "sub" and "SUB" share one.
    EXPECT_EQ(store.CountChildren(scan, "ID", "FILE"), 1);
    EXPECT_EQ(store.CountChildren(scan, "ID", "DIR"), 1);
    TextString subId;
    store.FirstChildId(scan, "NAME", "sub", subId);
    const int32_t sub = ObjectStore::IdFromText(subId.GetText());
    // An id of 0 means no child was found, and the checks below would then say nothing about the
    // directory.
    ASSERT_NE(sub, 0);
    EXPECT_EQ(store.CountChildren(sub, "ID", "DIR"), 1);
    // This is other.txt from SUB, filed under the shared object.
    EXPECT_EQ(store.CountChildren(sub, "ID", "FILE"), 1);
    TextString deepId;
    store.FirstChildId(sub, "NAME", "deep", deepId);
    const int32_t deep = ObjectStore::IdFromText(deepId.GetText());
    ASSERT_NE(deep, 0);
    EXPECT_EQ(store.CountChildren(deep, "ID", "FILE"), 2);
    TextString fileId;
    store.FirstChildId(deep, "NAME", "a.txt", fileId);
    const int32_t file = ObjectStore::IdFromText(fileId.GetText());
    // The 600 bytes give 1, while the single byte of x.log in the next test gives 0, which fits
    // kilobytes rounded to the nearest.
    EXPECT_EQ(Field(store, file, "SIZE"), "1");
    // SET reaches the file objects as well as the scan object.
    EXPECT_EQ(Field(store, file, "KIND"), "scan");
    // The time itself varies, so only the length of a full date and time is checked.
    EXPECT_EQ(Field(store, file, "UPDATED").size(), 19u);
}

// Every field name and label is replaced, so a default left in use anywhere would make a lookup
// fail.
TEST(FindfileObjects, FieldNamesLabelsAndPathsFollowTheOptions) {
    TempDirectory tree;
    tree.Write("d/x.log", "x");
    InterpreterCoreScript script;
    const std::string run = "FINDFILE R = \"" + tree.Path() +
                            "\" RECURSIVE OBJECTS FULLPATH IDFIELD \"T\" NAMEFIELD \"N\" "
                            "SIZEFIELD \"S\" UPDATEDFIELD \"U\" DIRLABEL \"folder\" "
                            "FILELABEL \"doc\";";
    ASSERT_EQ(script.Run(run.c_str()), 0) << script.message.GetText();
    ObjectStore& store = script.Environment().Family<ObjectStoreState>().GetStore();
    const int32_t scan = std::stoi(script.Variable("R").GetText().GetText());
    // No POOL is given here, so the objects go to the default pool.
    EXPECT_EQ(store.PoolNameOf(scan).GetText(), std::string("DIRPOOL"));
    EXPECT_EQ(Field(store, scan, "T"), "folder");
    EXPECT_EQ(Field(store, scan, "N"), tree.Path());
    TextString folderId;
    store.FirstChildId(scan, "T", "folder", folderId);
    const int32_t folder = ObjectStore::IdFromText(folderId.GetText());
    // FULLPATH changes the names of the scan object and the files, but a directory below the root
    // keeps its bare name.
    EXPECT_EQ(Field(store, folder, "N"), "d");
    TextString docId;
    store.FirstChildId(folder, "T", "doc", docId);
    const int32_t doc = ObjectStore::IdFromText(docId.GetText());
    EXPECT_EQ(Field(store, doc, "N"), tree.Path() + "d/x.log");
    EXPECT_EQ(Field(store, doc, "S"), "0");
}

}  // namespace
