/*
 * Checks how a pool is written as lines of text, to a list or to a file, and read back into
 * objects. The fixture's Save and Load wrap the list form with a fixed key and leave the outcome
 * in a shared status text, which the next call overwrites. Most tests load or build a pool, save
 * it again and compare the lines, so reading and writing check each other. Further tests cover
 * failures, a save killed midway, coded fields and the readable dump, which is a separate output
 * format.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "datastores/objects/ObjectStore.h"
#include "foundation/ExternalFileConsole.h"
#include "support/TempDirectory.h"

namespace {

std::vector<std::string> Lines(const StringList& list) {
    std::vector<std::string> lines;
    for (ListItem* item = list.GetFirst(); item != nullptr; item = item->GetNext()) {
        lines.emplace_back(static_cast<TextItem*>(item)->GetText());
    }
    return lines;
}

StringList MakeLines(const std::vector<std::string>& lines) {
    StringList list;
    for (const std::string& line : lines) {
        list.AddString(line.c_str());
    }
    return list;
}

// Ends every line with a newline, the last one too, to match the bytes of a saved file.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

class ObjectTextFormatTest : public ::testing::Test {
protected:
    // An object with a field of two lines and a child with an empty field.
    void FillOrders(const char* pool) {
        // The first line comes with the object and the second is appended by passing false for
        // replacing. Passing true there would leave just "b".
        const int32_t order = store.CreateObject(pool, 0, "to", "a", nullptr);
        store.SetFieldValue(order, "to", "b", nullptr, false, 0);
        store.CreateObject(pool, order, "note", "", nullptr);
    }
    // The empty file name sends the text to the list. The key matters for fields that match a
    // pattern; with the default empty patterns the text is written plainly.
    std::vector<std::string> Save(const char* pool, const char* patterns = "",
                                  bool passwordForm = false) {
        StringList lines;
        store.SavePool(pool, "", &lines, patterns, nullptr, "key", passwordForm, &status);
        return Lines(lines);
    }
    // Replaces the contents of the pool. Patterns, key and form have to equal those of the save
    // for coded fields to be read back.
    void Load(const char* pool, const std::vector<std::string>& lines, const char* patterns = "",
              bool passwordForm = false) {
        StringList list = MakeLines(lines);
        store.LoadPool(pool, "", &list, patterns, nullptr, "key", passwordForm, &status);
    }

    ObjectStore store;
    TextString status;
    TempDirectory directory;
};

// Brackets enclose an object and parentheses a field, whose name follows the opening one. A slash
// starts a line of text, so a lone slash is an empty line. The child object stands inside its
// parent's brackets, after the fields.
const std::vector<std::string> kOrdersText = {"[",     "(to", "/a", "/b", ")", "[",
                                              "(note", "/",   ")",  "]",  "]"};

TEST_F(ObjectTextFormatTest, SavesTheShortFormAndLoadsItBackWithNewIds) {
    FillOrders("orders");
    ObjectPool* pool = store.FindPool("orders");
    // The current value and the field belong to the pool itself. Neither appears in the saved
    // text, and loading clears both.
    pool->SetCurrent("c", "1");
    store.SetFieldValue(pool->GetId(), "own", "x", nullptr, true, 0);
    EXPECT_EQ(Save("orders"), kOrdersText);
    EXPECT_STREQ(status.GetText(), "OK");

    Load("orders", kOrdersText);
    EXPECT_STREQ(status.GetText(), "OK");
    pool = store.FindPool("orders");
    EXPECT_TRUE(pool->GetCurrent("c").IsEmpty());
    EXPECT_EQ(pool->FindField("own"), nullptr);
    // Pool, order and child used the ids 2, 3 and 4. Ids aren't part of the text, so loaded
    // objects get new ones above 4.
    EXPECT_GT(pool->GetFirstChild()->GetId(), 4);
    EXPECT_EQ(Save("orders"), kOrdersText);
}

TEST_F(ObjectTextFormatTest, ReadsLongFormsTrimsLinesAndSkipsForeignLines) {
    // Of the three blanks after LIN one is the separator and two belong to the text, while blanks
    // and tabs at the end are dropped. An object may start while a field is open: the line after
    // it still goes to f, and the next save writes f in one piece ahead of the child.
    Load("p", {"junk", " [", "OBJSTART", "  FLDSTART f", "  LIN   kept lead  \t", "  [", "(g", "/x",
               "]", "/after the child", "FLDEND", "/outside a field", "OBJEND"});
    EXPECT_EQ(Save("p"), (std::vector<std::string>{"[", "(f", "/  kept lead", "/after the child",
                                                   ")", "[", "(g", "/x", ")", "]", "]"}));
    // A missing object end closes the object at the end of the source.
    Load("q", {"[", "(f", "/1"});
    EXPECT_EQ(Save("q"), (std::vector<std::string>{"[", "(f", "/1", ")", "]"}));
}

TEST_F(ObjectTextFormatTest, SaveAndLoadReportPoolAndFileFailures) {
    StringList lines = MakeLines({"old"});
    store.SavePool("missing", "", &lines, "", nullptr, "", false, &status);
    EXPECT_STREQ(status.GetText(), "Pool named 'missing' not found");
    // With no pool to save, the list keeps its old contents instead of being cleared.
    EXPECT_EQ(Lines(lines), std::vector<std::string>{"old"});

    store.GetOrCreatePool("empty");
    // Neither directory exists yet, so the save has to make both. A pool without objects gives an
    // empty file, not an error.
    const std::string file = directory.Path("sub/dir/empty.obj");
    store.SavePool("empty", file.c_str(), nullptr, "", nullptr, "", false, &status);
    EXPECT_STREQ(status.GetText(), "OK");
    EXPECT_EQ(ReadFileBytes(file), "");
    // Under a file no directory can be made: the status names the file it could not write.
    const std::string blocked = file + "/under.obj";
    store.SavePool("empty", blocked.c_str(), nullptr, "", nullptr, "", false, &status);
    EXPECT_NE(std::string(status.GetText()).find(" [" + blocked + "]"), std::string::npos)
        << status.GetText();

    FillOrders("kept");
    const std::string missing = directory.Path("missing.obj");
    store.LoadPool("kept", missing.c_str(), nullptr, "", nullptr, "", false, &status);
    EXPECT_NE(std::string(status.GetText()).find(" [" + missing + "]"), std::string::npos)
        << status.GetText();
    EXPECT_EQ(Save("kept"), kOrdersText);  // a file that cannot be opened leaves the pool
    // The pool is created even though its file can't be opened, and a null status is accepted by
    // loading as well as saving.
    store.LoadPool("fresh", missing.c_str(), nullptr, "", nullptr, "", false, nullptr);
    EXPECT_NE(store.FindPool("fresh"), nullptr);
}

TEST_F(ObjectTextFormatTest, SavesToAFileAndLoadsFromIt) {
    FillOrders("orders");
    const std::string file = directory.Path("orders.obj");
    store.SavePool("orders", file.c_str(), nullptr, "", nullptr, "", false, &status);
    EXPECT_EQ(ReadFileBytes(file), Joined(kOrdersText));
    // The carriage returns and the blanks after "/a" must not end up in the field, as the save
    // below shows.
    directory.Write("orders.obj", "[\r\n(to\r\n/a  \r\n)\r\n]\r\n");
    status.Assign("an earlier failure");
    store.LoadPool("orders", file.c_str(), nullptr, "", nullptr, "", false, &status);
    EXPECT_STREQ(status.GetText(), "OK");
    EXPECT_EQ(Save("orders"), (std::vector<std::string>{"[", "(to", "/a", ")", "]"}));
}

TEST_F(ObjectTextFormatTest, AKilledSaveLeavesTheOldFileWhole) {
    const std::string file = directory.Path("big.obj");
    const std::string old = directory.Write("big.obj", Joined(kOrdersText));
    // Each object takes 59 bytes in five lines, so the file comes to about 1.18 MB, large enough
    // for the kill to have a chance of hitting a write in progress.
    for (int i = 0; i < 20000; ++i) {
        store.CreateObject("big", 0, "field", "a line of some length to make the file large",
                           nullptr);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child works on its own copy of the store. The endless loop also keeps it from
        // returning into the test runner and running the remaining tests a second time.
        for (;;) {
            store.SavePool("big", file.c_str(), nullptr, "", nullptr, "", false, nullptr);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kill(child, SIGKILL);
    // After this wait the child is gone and can't change the file while it is being read.
    waitpid(child, nullptr, 0);
    StringList lines;
    store.SavePool("big", "", &lines, "", nullptr, "", false, nullptr);
    const std::string contents = ReadFileBytes(file);
    // A save that wrote over the old file directly could leave a part of the new text. Comparing
    // inside EXPECT_TRUE keeps a failure message to the size instead of printing both texts.
    EXPECT_TRUE(contents == Joined(kOrdersText) || contents == Joined(Lines(lines)))
        << contents.size() << " bytes";
}

TEST_F(ObjectTextFormatTest, CodesTheFieldsThatMatchAPatternInBothForms) {
    for (const bool passwordForm : {false, true}) {
        const int32_t id = store.CreateObject("p", 0, "PassWord", "secret", nullptr);
        store.SetFieldValue(id, "user", "me", nullptr, true, 0);
        const std::vector<std::string> saved = Save("p", "PASS*", passwordForm);
        // Eight lines: the object's two brackets and three lines for each field. Index 2 is thus
        // the text of PassWord and index 5 that of user. The assertion guards the indexing.
        ASSERT_EQ(saved.size(), 8u);
        EXPECT_NE(saved[2], "/secret");
        EXPECT_EQ(saved[5], "/me");
        Load("p", saved, "pass*", passwordForm);
        // Saved without patterns, the text shows whether loading restored the plain value. Pattern
        // and field name differ in case in both directions, so case must not count.
        EXPECT_EQ(Save("p"), (std::vector<std::string>{"[", "(PassWord", "/secret", ")", "(user",
                                                       "/me", ")", "]"}));
        store.DeletePool("p");
    }
}

TEST_F(ObjectTextFormatTest, DumpsAPoolAsTheReadableListing) {
    store.GetOrCreatePool("orders");
    store.CreateObject("orders", 0, "to", "a", nullptr);
    // The pool takes id 2, so the first object is 3 and its child 4; the listing below contains
    // these numbers.
    store.SetFieldValue(3, "to", "b", nullptr, false, 0);
    store.CreateObject("orders", 3, "", nullptr, nullptr);
    StringList lines;
    ExternalFileConsole console;
    store.Dump("orders", "", &lines, "", false, console);
    // Each rule is as long as its heading: 15 characters for the pool and 14 for an object. A
    // child is indented by two more blanks, and the second line of a field by nine, which puts b
    // directly under a.
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"", "**Pool: orders:", "---------------", "",
                                                      "  *Object Id: 3:", "  --------------",
                                                      "    to = a", "         b", "",
                                                      "    *Object Id: 4:", "    --------------"}));

    // The dump tells a field with one empty line, shown as "blank =", from a field without lines,
    // shown as "[empty]".
    store.SetFieldValue(4, "blank", "", nullptr, true, 0);
    store.FindObject(4)->GetOrCreateField("none");
    store.FindPool("orders")->SetCurrent("step", "2");
    const std::string file = directory.Path("dump.txt");
    // The id is read from the start of the text and the rest is ignored. Without a pool name the
    // object is listed alone and starts at the left margin.
    store.Dump("", " 4 and more", nullptr, file.c_str(), false, console);
    EXPECT_EQ(ReadFileBytes(file),
              "\n*Object Id: 4:\n--------------\n  blank =\n"
              "  none = [empty]\n");
    store.Dump("orders", "", &lines, "", false, console);
    // The pool's current values follow its rule directly, taking the place where the blank line
    // stood in the first listing.
    EXPECT_EQ(Lines(lines)[3], "  step = 2");

    // APPEND adds to the file; without pool and id every pool is listed.
    store.GetOrCreatePool("empty");
    store.Dump("", "", nullptr, file.c_str(), true, console);
    const std::string appended = ReadFileBytes(file);
    // Searching backwards from position 0 can match just at the start, so this checks that the
    // earlier dump is still there, ahead of the new text.
    EXPECT_EQ(appended.rfind("\n*Object Id: 4:\n", 0), 0u) << appended;
    EXPECT_NE(appended.find("**Pool: orders:"), std::string::npos) << appended;
    EXPECT_NE(appended.find("**Pool: empty:"), std::string::npos) << appended;
}

}  // namespace
