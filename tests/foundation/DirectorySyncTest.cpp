/*
 * Runs a one-way or two-way directory synchronisation on small temporary trees and checks both
 * what it does to the files and what it reports. A subclass overrides the two hooks, Confirm
 * before an action and Done after it, and keeps their calls as text, so that order and kind of the
 * events can be compared as a list. Most rules are rows of one table, each run on a fresh tree.
 * The separate tests cover the kept event list, copy errors, a repeated run, and sources or names
 * that have to be refused before files are touched.
 */
#include "foundation/DirectorySync.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ExternalFile.h"
#include "support/TempDirectory.h"

namespace {

// File times are given relative to this fixed second, so the differences to the slip are exact and
// do not depend on the clock.
constexpr time_t kBaseTime = 1600000000;

// Records every hook call as "confirm <kind> <name>" (a directory name ends with "/") and
// "done <kind> <name>", and refuses the names it is told to.
class RecordingSync : public DirectorySync {
public:
    std::vector<std::string> calls;
    // Compared with the whole event name, so a directory has to be listed with its slash, as in
    // "a/".
    std::vector<std::string> refused;

protected:
    // Records the call before it looks at the refused names, so a refused event still shows up as
    // a confirm without a done. Returning false makes the run leave that item alone.
    bool Confirm(SyncEvent& event) override {
        calls.push_back("confirm " + Describe(event));
        for (const std::string& name : refused) {
            if (name == event.GetName()) {
                return false;
            }
        }
        return true;
    }
    // The kind is read again here, because a failed copy changes it: "confirm 1 a" is then
    // followed by "done 3 a".
    void Done(SyncEvent& event) override { calls.push_back("done " + Describe(event)); }

private:
    // The number is 0 for a deletion, 1 for overwriting an existing file, 2 for something new and
    // 3 for a failed copy. The directory flag is checked against the trailing slash, and a
    // mismatch alters the text, so the comparison of the calls fails.
    static std::string Describe(const SyncEvent& event) {
        std::string text = std::to_string(event.GetKind()) + " " + event.GetName();
        if (event.IsDirectory() != (text.back() == '/')) {
            text += " (file flag wrong)";
        }
        return text;
    }
};

struct FileSpec {
    std::string name;
    std::string contents;
    time_t modified;
};

struct SyncCase {
    const char* title;
    std::vector<FileSpec> source;
    std::vector<FileSpec> target;
    std::function<void(RecordingSync&)> options;
    std::vector<std::string> calls;
    // Expected contents afterwards, by "src/..." or "dst/..." path; "" means missing.
    std::map<std::string, std::string> after;
};

// Sets the time after writing, since writing would replace it with the current one.
void Put(const TempDirectory& tree, const std::string& path, const FileSpec& file) {
    const std::string full = tree.Write(path, file.contents);
    const struct timeval times[2] = {{file.modified, 0}, {file.modified, 0}};
    utimes(full.c_str(), times);
}

// Gives the same answer for a missing and an empty file, so the files in the table need contents.
std::string Contents(const TempDirectory& tree, const std::string& path) {
    return tree.Exists(path) ? tree.Read(path) : "";
}

void RunCase(const SyncCase& c) {
    SCOPED_TRACE(c.title);
    TempDirectory tree;
    // Both directories are made explicitly, because a row may have no files for one of them.
    tree.MakeDirectory("src");
    tree.MakeDirectory("dst");
    for (const FileSpec& file : c.source) {
        Put(tree, "src/" + file.name, file);
    }
    for (const FileSpec& file : c.target) {
        Put(tree, "dst/" + file.name, file);
    }
    RecordingSync sync;
    // Rows that keep the default settings pass nullptr, which makes an empty std::function, and
    // calling that would throw.
    if (c.options) {
        c.options(sync);
    }
    // The target comes first. It is passed without and the source with a trailing slash, and both
    // forms have to work.
    sync.Run(tree.Path("dst").c_str(), tree.Path("src/").c_str());
    EXPECT_EQ(sync.calls, c.calls);
    for (const auto& [path, contents] : c.after) {
        EXPECT_EQ(Contents(tree, path), contents) << path;
    }
}

TEST(DirectorySync, RuleTable) {
    const time_t t = kBaseTime;
    // Two files count as the same if their sizes match and their times differ by less than the
    // slip allows, so contents are not compared: "abc" and "xyz" one second apart stay as they are
    // with a slip of 2. In the expected calls, the files of a directory come before its
    // sub-directories and deletions come last. A new directory is confirmed but has no done call.
    const SyncCase cases[] = {
        {"same files, sizes and times", {{"f", "abc", t}}, {{"f", "abc", t}}, nullptr, {}, {}},
        {"missing target file is copied",
         {{"f", "abc", t}},
         {},
         nullptr,
         {"confirm 2 f", "done 2 f"},
         {{"dst/f", "abc"}}},
        {"one second older within the slip",
         {{"f", "abc", t}},
         {{"f", "xyz", t - 1}},
         [](RecordingSync& s) { s.SetSlip(2); },
         {},
         {{"dst/f", "xyz"}}},
        {"one second older without slip",
         {{"f", "abc", t}},
         {{"f", "xyz", t - 1}},
         nullptr,
         {"confirm 1 f", "done 1 f"},
         {{"dst/f", "abc"}}},
        {"same time, other size",
         {{"f", "abcd", t}},
         {{"f", "xyz", t}},
         nullptr,
         {"confirm 1 f", "done 1 f"},
         {{"dst/f", "abcd"}}},
        {"keep newer target",
         {{"f", "abc", t}},
         {{"f", "new", t + 100}},
         [](RecordingSync& s) { s.SetKeepNew(true); },
         {},
         {{"dst/f", "new"}}},
        {"both ways copies a newer target back",
         {{"f", "abc", t}},
         {{"f", "newer", t + 100}},
         [](RecordingSync& s) { s.SetBothWays(true); },
         {"confirm 1 f", "done 1 f"},
         {{"src/f", "newer"}, {"dst/f", "newer"}}},
        // A source newer by less than the slip is still the newer file: it goes forward, and
        // the older target never overwrites it.
        {"both ways, source newer within the slip",
         {{"f", "source", t + 1}},
         {{"f", "old", t}},
         [](RecordingSync& s) {
             // The times are one second apart and within the slip, but the sizes 6 and 3 differ,
             // so the pair has to be copied. The direction then follows the plain times, without
             // the slip.
             s.SetBothWays(true);
             s.SetSlip(2);
         },
         {"confirm 1 f", "done 1 f"},
         {{"src/f", "source"}, {"dst/f", "source"}}},
        {"keep newer, source newer within the slip",
         {{"f", "source", t + 1}},
         {{"f", "old", t}},
         [](RecordingSync& s) {
             // Keeping newer files protects a target only if it really is the newer one. Here it
             // is a second older, so it is overwritten despite the slip.
             s.SetKeepNew(true);
             s.SetSlip(2);
         },
         {"confirm 1 f", "done 1 f"},
         {{"dst/f", "source"}}},
        {"both ways, equal files within the slip",
         {{"f", "same", t}},
         {{"f", "same", t + 1}},
         [](RecordingSync& s) {
             // Same size and a second within the slip: nothing is copied in either direction,
             // although the target is newer.
             s.SetBothWays(true);
             s.SetSlip(2);
         },
         {},
         {}},
        {"new sub-directory",
         {{"a/f", "x", t}},
         {},
         [](RecordingSync& s) { s.SetRecursive(true); },
         {"confirm 2 a/", "confirm 2 a/f", "done 2 a/f"},
         {{"dst/a/f", "x"}}},
        {"sub-directories need recursion",
         {{"a/f", "x", t}, {"g", "y", t}},
         {},
         nullptr,
         {"confirm 2 g", "done 2 g"},
         {{"dst/a/f", ""}}},
        {"extra target file is deleted",
         {},
         {{"old", "x", t}},
         nullptr,
         {"confirm 0 old", "done 0 old"},
         {{"dst/old", ""}}},
        {"no delete",
         {},
         {{"old", "x", t}},
         [](RecordingSync& s) { s.SetNoDelete(true); },
         {},
         {{"dst/old", "x"}}},
        {"test changes nothing",
         {{"a/f", "x", t}, {"g", "new", t}},
         {{"g", "old", t - 9}, {"old", "x", t}},
         [](RecordingSync& s) {
             // A test run still calls both hooks for each step, also for files in a directory that
             // it does not create, while the tree stays unchanged.
             s.SetTest(true);
             s.SetRecursive(true);
         },
         {"confirm 1 g", "done 1 g", "confirm 2 a/", "confirm 2 a/f", "done 2 a/f", "confirm 0 old",
          "done 0 old"},
         {{"dst/a/f", ""}, {"dst/g", "old"}, {"dst/old", "x"}}},
        {"only",
         {{"a.txt", "1", t}, {"b.doc", "2", t}},
         {{"c.doc", "3", t}},
         [](RecordingSync& s) { s.SetOnlyMask("*.TXT;x"); },
         {"confirm 2 a.txt", "done 2 a.txt"},
         {{"dst/b.doc", ""}, {"dst/c.doc", "3"}}},
        {"ignore a name and the files directly in it",
         {{"tmp", "1", t}, {"x/tmp/f", "2", t}, {"x/tmp/y/g", "3", t}, {"keep", "4", t}},
         {{"tmp", "old", t}},
         [](RecordingSync& s) {
             // The mask ignores case and covers the name tmp itself and the files directly in such
             // a directory. So dst/tmp is neither overwritten nor deleted and x/tmp/f is skipped,
             // but x/tmp/y/g is copied, since its own directory is y.
             s.SetIgnoreMask("TMP");
             s.SetRecursive(true);
         },
         {"confirm 2 keep", "done 2 keep", "confirm 2 x/tmp/y/", "confirm 2 x/tmp/y/g",
          "done 2 x/tmp/y/g"},
         {{"dst/tmp", "old"}, {"dst/x/tmp/f", ""}}},
        {"a refused directory is not asked again",
         {{"a/1", "1", t}, {"a/2", "2", t}, {"b/3", "3", t}},
         {},
         [](RecordingSync& s) {
             s.SetRecursive(true);
             // Both files in a/ need the directory, yet it is asked about once and neither file is
             // offered after the refusal.
             s.refused = {"a/"};
         },
         // Sub-directories are walked in reverse order.
         {"confirm 2 b/", "confirm 2 b/3", "done 2 b/3", "confirm 2 a/"},
         {{"dst/a/1", ""}, {"dst/b/3", "3"}}},
        {"a refused file is left",
         {{"f", "1", t}},
         {{"old", "x", t}},
         [](RecordingSync& s) {
             // One refusal concerns a copy and the other a deletion. Neither gets a done call.
             s.refused = {"f", "old"};
         },
         {"confirm 2 f", "confirm 0 old"},
         {{"dst/f", ""}, {"dst/old", "x"}}},
    };
    for (const SyncCase& c : cases) {
        RunCase(c);
    }
}

TEST(DirectorySync, EventsAreKeptInOrderUnlessDiscarded) {
    TempDirectory tree;
    tree.Write("src/a/f", "x");
    tree.Write("dst/gone", "x");
    // The plain class without overridden hooks, whose default answer lets each step go ahead.
    DirectorySync sync;
    sync.SetRecursive(true);
    sync.Run(tree.Path("dst").c_str(), tree.Path("src").c_str());
    std::vector<std::string> names;
    // The cast below relies on the list holding SyncEvent items.
    for (const ListItem* item = sync.GetEvents().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        const auto* event = static_cast<const SyncEvent*>(item);
        names.push_back(std::string(event->GetName()) + (event->IsNew() ? " new" : "") +
                        (event->IsDeleted() ? " deleted" : "") +
                        (event->IsDirectory() ? " directory" : ""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a/ new directory", "a/f new", "gone deleted"}));

    RecordingSync discarding;
    // Discarding affects the stored list alone: the hooks still see the events. The first run has
    // already brought the target in line, so b is the one file left to report.
    discarding.SetDiscardEvents(true);
    tree.Write("src/b", "y");
    discarding.Run(tree.Path("dst").c_str(), tree.Path("src").c_str());
    EXPECT_TRUE(discarding.GetEvents().IsEmpty());
    EXPECT_EQ(discarding.calls, (std::vector<std::string>{"confirm 2 b", "done 2 b"}));
}

TEST(DirectorySync, CopyErrorsEndTheRunUnlessAccepted) {
    TempDirectory tree;
    tree.Write("src/a", "new a");
    tree.Write("src/b", "new b");
    const std::string locked = tree.Write("dst/a", "old");
    // Without write permission the copy onto dst/a fails. This needs an ordinary user, as root may
    // write to the file regardless of its mode.
    chmod(locked.c_str(), 0444);

    RecordingSync strict;
    try {
        strict.Run(tree.Path("dst").c_str(), tree.Path("src").c_str());
        ADD_FAILURE() << "the copy error did not end the run";
    } catch (const ExternalFileException& error) {
        // The exception names the source file, and the target appears within the error text.
        EXPECT_STREQ(error.GetFileName(), tree.Path("src/a").c_str());
        EXPECT_EQ(std::string(error.GetErrorText()),
                  "Permission denied (Copy to: " + tree.Path("dst/a") + ")");
    }
    // File b comes after a, so its absence shows that the run ended at the first error.
    EXPECT_FALSE(tree.Exists("dst/b"));

    RecordingSync accepting;
    // With errors accepted, the failed event stays in the list with its error text, and the run
    // goes on to b.
    accepting.SetAccept(true);
    accepting.Run(tree.Path("dst").c_str(), tree.Path("src").c_str());
    EXPECT_EQ(accepting.calls,
              (std::vector<std::string>{"confirm 1 a", "done 3 a", "confirm 2 b", "done 2 b"}));
    const auto* failed = static_cast<const SyncEvent*>(accepting.GetEvents().GetFirst());
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->IsFailed());
    EXPECT_EQ(std::string(failed->GetErrorText()),
              "Permission denied (Copy to: " + tree.Path("dst/a") + ")");
    EXPECT_EQ(tree.Read("dst/a"), "old");
    EXPECT_EQ(tree.Read("dst/b"), "new b");
}

TEST(DirectorySync, CopiedFilesCountAsTheSameOnTheNextRun) {
    TempDirectory tree;
    tree.Write("src/x/f", "data");
    RecordingSync first;
    first.SetRecursive(true);
    first.Run(tree.Path("dst").c_str(), tree.Path("src").c_str());
    // These are the confirm for x/ and the confirm and done for x/f. The missing dst itself is not
    // reported.
    EXPECT_EQ(first.calls.size(), 3u);
    RecordingSync second;
    second.SetRecursive(true);
    second.Run(tree.Path("dst").c_str(), tree.Path("src").c_str());
    // Holds only if a copy leaves the target with a size and time that the comparison takes as
    // equal to those of the source.
    EXPECT_TRUE(second.calls.empty());
}

TEST(DirectorySync, ASourceThatCannotBeListedFailsAndDeletesNothing) {
    TempDirectory tree;
    tree.Write("dst/keep", "kept");
    tree.Write("dst/sub/keep", "kept");
    tree.Write("plain", "not a directory");
    const struct {
        const char* source;
        const char* text;
    } cases[] = {{"missing", "No such file or directory"}, {"plain", "Not a directory"}};
    // If a source that cannot be listed were taken for an empty one, each file in the target would
    // count as extra and be deleted. Both settings of recursion are tried, because dst/sub/keep
    // would be at risk only with it.
    for (const auto& c : cases) {
        for (const bool recursive : {false, true}) {
            RecordingSync sync;
            sync.SetRecursive(recursive);
            try {
                sync.Run(tree.Path("dst").c_str(), tree.Path(c.source).c_str());
                ADD_FAILURE() << c.source << " was synchronised";
            } catch (const ExternalFileException& error) {
                EXPECT_STREQ(error.GetErrorText(), c.text);
                // The path was passed without a slash, and the error shows it with the one that
                // the run appends.
                EXPECT_EQ(std::string(error.GetFileName()), tree.Path(c.source) + "/");
            }
            EXPECT_TRUE(sync.calls.empty()) << c.source;
            EXPECT_EQ(tree.Read("dst/keep"), "kept");
            EXPECT_EQ(tree.Read("dst/sub/keep"), "kept");
        }
    }
}

TEST(DirectorySync, AnEmptyDirectoryNameIsRefusedBeforeAnythingIsTouched) {
    TempDirectory tree;
    tree.Write("src/new", "new");
    tree.Write("keep", "kept");
    // The current directory is the test's own, so that a fault acts only there.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(tree.Path());
    const std::string source = tree.Path("src");
    const std::string target = tree.Path("dst");
    // The pairs are target and source, in the order of Run. A name made of blanks or a tab counts
    // as empty too.
    const std::pair<const char*, const char*> cases[] = {
        {"", source.c_str()}, {" ", source.c_str()}, {target.c_str(), "\t"}};
    for (const auto& [to, from] : cases) {
        RecordingSync sync;
        try {
            sync.Run(to, from);
            ADD_FAILURE() << "[" << to << "] from [" << from << "] was synchronised";
        } catch (const ExternalFileException& error) {
            EXPECT_STREQ(error.GetErrorText(), "Cannot synchronise empty directory name");
        }
        EXPECT_TRUE(sync.calls.empty());
    }
    // Restored before the temporary tree goes out of scope, so the process is not left in a
    // directory of that tree.
    std::filesystem::current_path(previous);
    // Had an empty target meant the current directory, keep would be deleted as an extra file and
    // new copied in. Had the blank source been accepted, dst might have been created.
    EXPECT_EQ(tree.Read("keep"), "kept");
    EXPECT_FALSE(tree.Exists("new"));
    EXPECT_FALSE(tree.Exists("dst"));
}

}  // namespace
