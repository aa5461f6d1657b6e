/*
 * Checks ExternalFile against real files and directories: how a path is split and written back,
 * what a listing finds, how renaming, deleting and copying behave, and what sizes, times,
 * attributes and temporary names come out. The listing and file operation tests share one small
 * tree that SetUp builds, while the later groups make their own TempDirectory. A handful of
 * helpers turn components, list positions and errno values into plain strings, so that
 * expectations can be compared as whole vectors or texts. Failures are caught through Thrown,
 * whose result is then asked for its error text and file name. Some tests change state of the
 * whole process, namely the current directory and TMPDIR, which matters to tests that run after
 * them.
 */
#include "foundation/ExternalFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/FileSystem.h"
#include "support/TempDirectory.h"
#include "support/ThrownFileError.h"

namespace {

// Reads the components by index, so the empty first component that marks an absolute path stays
// visible as "" in the vector.
std::vector<std::string> Components(const ExternalFile& file) {
    std::vector<std::string> result;
    for (int i = 0; i < file.GetComponentCount(); ++i) {
        result.emplace_back(file.GetComponent(i));
    }
    return result;
}

// Walks the result of the last FindFiles, so that call has to come first. The order is kept, which
// makes the comparisons in the tests depend on sorting as well as on content.
std::vector<std::string> Found(const ExternalFile& file) {
    std::vector<std::string> result;
    ExternalFileListPosition position;
    for (position.First(file); position.IsValid(); position.Next()) {
        result.emplace_back(position.GetText());
    }
    return result;
}

// The same walk started with FirstDirectory, which gives the result of FindDirectories. These
// entries carry no trailing separator, unlike the directories that FindFiles lists.
std::vector<std::string> Subdirectories(const ExternalFile& file) {
    std::vector<std::string> result;
    ExternalFileListPosition position;
    for (position.FirstDirectory(file); position.IsValid(); position.Next()) {
        result.emplace_back(position.GetText());
    }
    return result;
}

// Builds the expected message for an errno value through the same function the exceptions are
// compared with, so the tests need not spell out the platform's wording. errno is set directly
// before the call because GetLastErrorText takes its text from there.
std::string SystemText(int error) {
    errno = error;
    TextString text;
    GetLastErrorText(text);
    return text.GetText();
}

// ---- Paths ----

struct WindowsPathCase {
    const char* path;
    // Expected drive without its colon, or server and share for a network path. An empty string
    // means that HasDrivePart must be false.
    const char* drive;
    std::vector<std::string> components;
    const char* name;
    // Ends in a separator unless it is empty or a bare drive such as C:, so that appending the
    // name gives the full name.
    const char* directoryPath;
    // The drive with its colon, or the share without a closing backslash.
    const char* rootText;
};

// Blanks around the path and enclosing quotes are dropped, and a doubled quote inside quotes
// stands for one, so "a""b" becomes the name a"b. For a network path the first two parts form the
// drive: \\srv\share\a\b leaves a as the only component and b as the name.
TEST(ExternalFilePath, ParsesWindowsStylePaths) {
    const WindowsPathCase cases[] = {
        {"C:\\dir\\sub\\file.txt", "C", {"", "dir", "sub"}, "file.txt", "C:\\dir\\sub\\", "C:"},
        {"\\\\srv\\share\\a\\b",
         "\\\\srv\\share",
         {"a"},
         "b",
         "\\\\srv\\share\\a\\",
         "\\\\srv\\share"},
        {"\\\\srv\\share", "\\\\srv\\share", {}, "", "\\\\srv\\share\\", "\\\\srv\\share"},
        {"dir\\", "", {"dir"}, "", "dir\\", ""},
        {"dir\\x", "", {"dir"}, "x", "dir\\", ""},
        {"C:file", "C", {}, "file", "C:", "C:"},
        {"C:", "C", {}, "", "C:", "C:"},
        {"C:\\dir\\", "C", {"", "dir"}, "", "C:\\dir\\", "C:"},
        {"  \"C:\\temp\\new.txt\"  ", "C", {"", "temp"}, "new.txt", "C:\\temp\\", "C:"},
        {"\"a\"\"b\"", "", {}, "a\"b", "", ""},
        {"", "", {}, "", "", ""},
    };
    for (const WindowsPathCase& c : cases) {
        SCOPED_TRACE(c.path);
        ExternalFile file;
        // Has to precede SetFileName, because the separators decide how the path is split. With
        // the default ones C: would be an ordinary component, as the POSIX cases below show.
        file.SetSeparators('\\', ':');
        file.SetFileName(c.path);
        EXPECT_EQ(file.HasDrivePart(), *c.drive != 0);
        EXPECT_EQ(Components(file), c.components);
        EXPECT_STREQ(file.GetName(), c.name);
        EXPECT_STREQ(file.GetDirectoryPath(), c.directoryPath);
        // The full name needs no column of its own, being directory path plus name: "C:" and
        // "file" give "C:file", with no separator put in between.
        EXPECT_EQ(std::string(file.GetFullName()), std::string(c.directoryPath) + c.name);
        EXPECT_STREQ(file.GetRootText(), c.rootText);
        TextString drive;
        TextString name;
        LinkedList components;
        // HasDrivePart only tells whether there is a drive; its text is taken from the output
        // argument here.
        file.ParsePath(c.path, drive, name, components);
        EXPECT_STREQ(drive.GetText(), c.drive);
    }
}

// Either slash splits a path, but only the forward one is written back. The parts "." and ".." are
// kept and not resolved, and a lone "/" is a single empty component with an empty name.
TEST(ExternalFilePath, PosixPathsAcceptBothSeparatorsAndWriteSlashes) {
    const struct {
        const char* path;
        std::vector<std::string> components;
        const char* fullName;
    } cases[] = {
        {"/tmp/a/b.txt", {"", "tmp", "a"}, "/tmp/a/b.txt"},
        {"a\\b/c", {"a", "b"}, "a/b/c"},
        {"C:\\x", {"C:"}, "C:/x"},  // no drive letters here
        {"./../x", {".", ".."}, "./../x"},
        {"/", {""}, "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ExternalFile file(c.path);
        EXPECT_FALSE(file.HasDrivePart());
        EXPECT_EQ(Components(file), c.components);
        EXPECT_STREQ(file.GetFullName(), c.fullName);
        EXPECT_STREQ(file.GetRootText(), "");
    }
}

// A separator is added between default directory and path only where it is missing: C:\data gets
// one, /base/ does not get a second.
TEST(ExternalFilePath, DefaultDirectoryGoesInFront) {
    ExternalFile windows;
    windows.SetSeparators('\\', ':');
    windows.SetFileName("sub\\file.txt");
    windows.SetDefaultDirectory("C:\\data");
    EXPECT_STREQ(windows.GetFullName(), "C:\\data\\sub\\file.txt");

    windows.SetFileName("");
    // With no name set, the whole default counts as directory. Its last part, base, must not be
    // taken for a file name.
    windows.SetDefaultDirectory("C:\\base");
    EXPECT_STREQ(windows.GetDirectoryPath(), "C:\\base\\");
    EXPECT_STREQ(windows.GetName(), "");

    ExternalFile posix("x.txt");
    posix.SetDefaultDirectory("/base/");
    EXPECT_STREQ(posix.GetFullName(), "/base/x.txt");
}

// Only the last dot separates the extension, so archive.tar.gz splits into archive.tar and gz. A
// name without a dot has an empty extension and stays whole.
TEST(ExternalFilePath, NameParts) {
    ExternalFile file("/d/archive.tar.gz");
    EXPECT_STREQ(file.GetExtension(), "gz");
    EXPECT_STREQ(file.GetNameWithoutExtension(), "archive.tar");
    EXPECT_FALSE(file.HasWildcards());
    file.SetName("*.t?t");
    EXPECT_TRUE(file.HasWildcards());
    file.SetName("README");
    EXPECT_STREQ(file.GetExtension(), "");
    EXPECT_STREQ(file.GetNameWithoutExtension(), "README");
    file.SetName("");
    EXPECT_FALSE(file.HasWildcards());
}

// Reading clamps at the low end and gives "" past the high end: with components a and b, index -3
// reads a and index 2 reads nothing.
TEST(ExternalFilePath, ComponentsByIndex) {
    ExternalFile file("a/b/name");
    EXPECT_STREQ(file.GetComponent(-3), "a");
    EXPECT_STREQ(file.GetComponent(1), "b");
    EXPECT_STREQ(file.GetComponent(2), "");
    file.SetComponent(-1, "ignored");
    // Only indexes 0 and 1 exist, so index 2 is filled with an empty component. That gap shows as
    // the double slash in a/b//d/name.
    file.SetComponent(3, "d");
    EXPECT_STREQ(file.GetFullName(), "a/b//d/name");
    file.SetComponent(0, "z");
    EXPECT_STREQ(file.GetFullName(), "z/b//d/name");
}

// The result is the position of the matching pattern counted from 1, with 0 for no match.
// Report.TXT fails *.doc and fits the second pattern, hence 2; the blanks around that pattern do
// not count.
TEST(ExternalFilePath, PatternListsIgnoreCase) {
    EXPECT_EQ(MatchesPatternList("Report.TXT", "*.doc; *.txt ;x"), 2);
    EXPECT_EQ(MatchesPatternList("report.txt", "*.doc"), 0);
    // The star has to reach over the first .txt to let the pattern end with the name. A matcher
    // that settles for the first fitting place would fail here.
    EXPECT_EQ(MatchesPatternList("a.txt.txt", "*.txt"), 1);
    ExternalFile file("x/TMP/f.dat");
    EXPECT_TRUE(file.NameMatches("*.DAT"));
    EXPECT_TRUE(file.LastComponentMatches("tmp"));
    // Without a directory part there is no last component to match, so the answer is false.
    EXPECT_FALSE(ExternalFile("f.dat").LastComponentMatches("tmp"));
}

// ---- Listing ----

class ExternalFileTree : public ::testing::Test {
protected:
    // The names are chosen to trip a careless listing: a.txt and B.Txt differ in case, and d.txt
    // is a directory that looks like a file.
    void SetUp() override {
        tree.Write("a.txt", "a");
        tree.Write("B.Txt", "b");
        tree.Write("c.doc", "c");
        tree.MakeDirectory("d.txt");
        tree.Write("sub/x.txt", "x");
        tree.Write("sub/deeper/y.txt", "y");
        // A link back to the root would walk in circles if it were entered.
        std::filesystem::create_directory_symlink(tree.Path(), tree.Path("sub/loop"));
    }

    // Google Test makes a new fixture object for each test, so changes made by one test are not
    // seen by the next.
    TempDirectory tree;
};

// B.Txt comes before a.txt because sorting goes by character code, where capitals precede small
// letters, although matching ignores case. The directory d.txt fits the pattern but is not
// counted.
TEST_F(ExternalFileTree, ListsFilesMatchingWithoutCase) {
    ExternalFile file(tree.Path("*.TXT").c_str());
    EXPECT_EQ(file.FindFiles(0), 2);
    EXPECT_EQ(Found(file), (std::vector<std::string>{"B.Txt", "a.txt"}));
}

// The files of a directory come before those of its subdirectories, and each entry is relative to
// the starting directory. Following sub/loop would bring a.txt back as sub/loop/a.txt.
TEST_F(ExternalFileTree, DescendsDepthFirstWithoutFollowingLinks) {
    ExternalFile file(tree.Path("*.txt").c_str());
    EXPECT_EQ(file.FindFiles(ExternalFile::kDescend), 4);
    EXPECT_EQ(Found(file),
              (std::vector<std::string>{"B.Txt", "a.txt", "sub/x.txt", "sub/deeper/y.txt"}));
}

// With kListDirectories the listing holds directories in place of files. The link sub/loop is
// listed as a directory when descending, yet nothing below it appears.
TEST_F(ExternalFileTree, ListsDirectoriesWithTrailingSeparator) {
    ExternalFile file(tree.Path("*").c_str());
    EXPECT_EQ(file.FindFiles(ExternalFile::kListDirectories), 2);
    EXPECT_EQ(Found(file), (std::vector<std::string>{"d.txt/", "sub/"}));
    file.FindFiles(ExternalFile::kListDirectories | ExternalFile::kDescend);
    EXPECT_EQ(Found(file),
              (std::vector<std::string>{"d.txt/", "sub/", "sub/deeper/", "sub/loop/"}));
}

// The path from tree.Path() ends in a separator, so its name is empty and matches nothing, even
// when descending. A missing directory yields 0 and no exception.
TEST_F(ExternalFileTree, EmptyNameAndMissingDirectoryFindNothing) {
    EXPECT_EQ(ExternalFile(tree.Path().c_str()).FindFiles(ExternalFile::kDescend), 0);
    EXPECT_EQ(ExternalFile(tree.Path("none/*").c_str()).FindFiles(0), 0);
}

TEST_F(ExternalFileTree, FiltersDecideWhatIsEnteredAndListed) {
    class Filtered : public ExternalFile {
    public:
        using ExternalFile::ExternalFile;

    protected:
        // Gets the bare directory name, not its path. Refusing deeper keeps sub/deeper/y.txt out,
        // since that directory is never entered.
        bool AcceptSubdirectory(const char* name) override { return std::string(name) != "deeper"; }
        // Acts on the entries to be listed, also by bare name, so a.txt is missing from the result
        // although it fits the pattern.
        bool AcceptEntry(const char* name) override { return std::string(name) != "a.txt"; }
    };
    Filtered file(tree.Path("*.txt").c_str());
    file.FindFiles(ExternalFile::kDescend);
    EXPECT_EQ(Found(file), (std::vector<std::string>{"B.Txt", "sub/x.txt"}));
}

// The result is sorted by name and not by the order of the patterns: S* comes first in the list,
// but d.txt still precedes sub.
TEST_F(ExternalFileTree, FindDirectoriesByPatternList) {
    ExternalFile file(tree.Path().c_str());
    EXPECT_EQ(file.FindDirectories("S*;D*"), 2);
    EXPECT_EQ(Subdirectories(file), (std::vector<std::string>{"d.txt", "sub"}));
    EXPECT_EQ(file.FindDirectories("none"), 0);
}

TEST_F(ExternalFileTree, ConstructFromListPosition) {
    ExternalFile list(tree.Path("sub/*").c_str());
    list.FindFiles(ExternalFile::kDescend);
    ExternalFileListPosition position;
    position.First(list);
    ExternalFile entry(position);
    // An entry taken from a position is relative to the listed directory, here just x.txt. The
    // directory has to be put in front before the file can be found.
    entry.SetDefaultDirectory(tree.Path("sub").c_str());
    EXPECT_TRUE(entry.FileExists());
    ASSERT_NE(position.Next(), nullptr);
    EXPECT_STREQ(position.GetText(), "deeper/y.txt");
    EXPECT_EQ(position.Next(), nullptr);
    // Stepping on after the end is allowed: it returns null again, and the text is empty from then
    // on.
    EXPECT_EQ(position.Next(), nullptr);
    EXPECT_STREQ(position.GetText(), "");
}

TEST_F(ExternalFileTree, ExistenceOfFilesAndDirectories) {
    EXPECT_TRUE(ExternalFile::FileExists(tree.Path("a.txt").c_str()));
    // FileExists also takes a pattern and matches it without regard to case, so *.DOC is satisfied
    // by c.doc.
    EXPECT_TRUE(ExternalFile::FileExists(tree.Path("*.DOC").c_str()));
    EXPECT_FALSE(ExternalFile::FileExists(tree.Path("*.none").c_str()));
    EXPECT_FALSE(ExternalFile::FileExists(tree.Path("sub").c_str()));
    EXPECT_FALSE(ExternalFile::FileExists(""));
    EXPECT_FALSE(ExternalFile::FileExists(nullptr));

    // An empty path counts as an existing directory, whereas an empty name is never an existing
    // file.
    EXPECT_TRUE(ExternalFile::DirectoryExists(""));
    EXPECT_TRUE(ExternalFile::DirectoryExists("/"));
    EXPECT_TRUE(ExternalFile::DirectoryExists(tree.Path("sub/").c_str()));
    EXPECT_TRUE(ExternalFile::DirectoryExists(tree.Path("sub\\deeper").c_str()));
    EXPECT_FALSE(ExternalFile::DirectoryExists(tree.Path("a.txt").c_str()));
    // Exists asks about the directory part only. The file missing.txt is absent, but sub is there,
    // so the answer is true.
    EXPECT_TRUE(ExternalFile(tree.Path("sub/missing.txt").c_str()).Exists());
    EXPECT_FALSE(ExternalFile(tree.Path("none/x").c_str()).Exists());
}

// ---- Renaming, deleting, copying ----

TEST_F(ExternalFileTree, RenameMovesAndTakesTheNewPath) {
    ExternalFile file(tree.Path("a.txt").c_str());
    // The backslash is accepted in the target. Afterwards the object holds the new path, written
    // with forward slashes.
    file.Rename(tree.Path("sub\\renamed.txt").c_str());
    EXPECT_STREQ(file.GetFullName(), tree.Path("sub/renamed.txt").c_str());
    EXPECT_EQ(tree.Read("sub/renamed.txt"), "a");
    EXPECT_FALSE(tree.Exists("a.txt"));
}

TEST_F(ExternalFileTree, RenameErrors) {
    const std::string missing = tree.Path("missing.txt");
    ExternalFile file(missing.c_str());
    ExternalFileException error = Thrown([&] { file.Rename(tree.Path("new.txt").c_str()); });
    EXPECT_STREQ(error.GetErrorText(), "File not found");
    EXPECT_STREQ(error.GetFileName(), missing.c_str());
    // A failed rename leaves the object with its old path, so it still names the entry it was made
    // for.
    EXPECT_STREQ(file.GetFullName(), missing.c_str());

    // An existing entry is never replaced.
    ExternalFile source(tree.Path("a.txt").c_str());
    error = Thrown([&] { source.Rename(tree.Path("c.doc").c_str()); });
    EXPECT_STREQ(error.GetErrorText(), "Illegal new path or entry already exists");
    EXPECT_EQ(tree.Read("c.doc"), "c");

    // A directory cannot be moved below itself, which the system refuses. This case has its own
    // text, distinct from that for an existing target.
    error = Thrown(
        [&] { ExternalFile(tree.Path("sub").c_str()).Rename(tree.Path("sub/deeper/s").c_str()); });
    EXPECT_STREQ(error.GetErrorText(), "Illegal new filename");
}

// With a pattern, matching ignores case but stays within the one directory and takes files only:
// d.txt is a directory and sub/x.txt lies a level down, so both remain.
TEST_F(ExternalFileTree, DeleteByPatternAndByName) {
    ExternalFile(tree.Path("*.TXT").c_str()).Delete();
    EXPECT_FALSE(tree.Exists("a.txt"));
    EXPECT_FALSE(tree.Exists("B.Txt"));
    EXPECT_TRUE(tree.Exists("c.doc"));
    EXPECT_TRUE(tree.Exists("d.txt"));
    EXPECT_TRUE(tree.Exists("sub/x.txt"));

    // A plain name deletes that file only, not others spelt in another case.
    tree.Write("Case.txt", "1");
    tree.Write("case.txt", "2");
    ExternalFile(tree.Path("case.txt").c_str()).Delete();
    EXPECT_TRUE(tree.Exists("Case.txt"));
    EXPECT_FALSE(tree.Exists("case.txt"));

    // Finding nothing to delete is no error, whether a pattern or a plain name was given.
    EXPECT_NO_THROW(ExternalFile(tree.Path("*.none").c_str()).Delete());
    EXPECT_NO_THROW(ExternalFile(tree.Path("none.txt").c_str()).Delete());
}

// Each name lies in the test's own tree, so that a fault acts only there.
TEST_F(ExternalFileTree, NamesThatNameNoFileAreRefusedBeforeAnythingIsTouched) {
    // Ends in a separator, so the directory part is sub and the name is empty.
    const std::string directory = tree.Path("sub/");
    // The name is a single blank. POSIX would allow such a file, but blanks around a path are
    // dropped, so it has to be refused like an empty one.
    const std::string blank = tree.Path("sub/ ");
    const char* const write = "Cannot write to empty file name";
    const struct {
        // Holds the whole operation unevaluated, so that it runs inside Thrown and not while the
        // table is being built.
        std::function<void()> operation;
        const char* refusal;
    } cases[] = {
        {[&] { ExternalFile(directory.c_str()).OpenOutput(true, false, false); }, write},
        {[&] { ExternalFile(blank.c_str()).OpenBinary(ExternalFile::kBinaryCreate, false); },
         write},
        {[&] { ExternalFile(blank.c_str()).WriteBytes("x", false, false); }, write},
        {[&] { ExternalFile(directory.c_str()).Truncate(0, false, false); }, write},
        {[&] { ExternalFile(tree.Path("a.txt").c_str()).Copy(blank.c_str(), true, false); }, write},
        {[&] { ExternalFile(directory.c_str()).Delete(); }, "Cannot delete empty file name"},
        {[&] { ExternalFile(tree.Path("a.txt").c_str()).Rename(blank.c_str()); },
         "Cannot rename empty file name"},
        // Without its files and tree a faulty removal would only try rmdir, which fails here.
        {[] { ExternalFile("/").RemoveDirectoryPath(false, false); },
         "Cannot remove the root directory"},
        {[] { ExternalFile("name").RemoveDirectoryPath(false, false); },
         "Cannot remove empty directory name"},
    };
    for (const auto& entry : cases) {
        EXPECT_STREQ(Thrown(entry.operation).GetErrorText(), entry.refusal);
    }
    // A blank name that slipped through would have created this file. The two checks after it
    // cover the source of the copy and rename cases and the contents of sub.
    EXPECT_FALSE(tree.Exists("sub/ "));
    EXPECT_TRUE(tree.Exists("a.txt"));
    EXPECT_TRUE(tree.Exists("sub/x.txt"));
}

TEST_F(ExternalFileTree, DeleteLeavesTheObjectsListingAndFiltersAlone) {
    class Filtered : public ExternalFile {
    public:
        using ExternalFile::ExternalFile;

    protected:
        bool AcceptEntry(const char* name) override { return std::string(name) != "a.txt"; }
    };
    Filtered file(tree.Path("*.txt").c_str());
    file.FindFiles(ExternalFile::kDescend);
    // Taken as a copy before the deletion, to have something to compare the object's listing with
    // afterwards.
    const std::vector<std::string> listed = Found(file);

    // The files are found by a listing of their own, which the object's filters do not narrow
    // and which does not replace the object's last listing.
    file.Delete();
    EXPECT_FALSE(tree.Exists("a.txt"));
    EXPECT_FALSE(tree.Exists("B.Txt"));
    // The listing still names B.Txt although the file is gone: it is a record of the last search
    // and is not brought up to date by Delete.
    EXPECT_EQ(Found(file), listed);
}

TEST_F(ExternalFileTree, CopyKeepsContentsTimesAndPermissions) {
    // The distinct ending after 200000 equal bytes, 200003 in all, shows up a copy that loses or
    // pads its last part.
    const std::string source = tree.Write("big.bin", std::string(200000, '\x07') + "end");
    chmod(source.c_str(), 0640);
    // The first element is the access time and the second the modification time. Only the second
    // is compared below.
    const struct timeval times[2] = {{1000000000, 0}, {1100000000, 0}};
    utimes(source.c_str(), times);

    ExternalFile(source.c_str()).Copy(tree.Path("sub\\copy.bin").c_str(), false, false);
    EXPECT_EQ(tree.Read("sub/copy.bin"), tree.Read("big.bin"));
    struct stat info;
    ASSERT_EQ(stat(tree.Path("sub/copy.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1100000000);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // The second argument permits replacing an existing target. Without it the same kind of call
    // fails with EEXIST, as CopyErrors shows.
    ExternalFile(tree.Path("a.txt").c_str()).Copy(tree.Path("c.doc").c_str(), true, false);
    EXPECT_EQ(tree.Read("c.doc"), "a");
}

// Two paths are involved in a failed copy, so the error carries both: GetFileName gives the
// source, and the text names the target after the system's message.
TEST_F(ExternalFileTree, CopyErrors) {
    const std::string source = tree.Path("a.txt");
    const std::string target = tree.Path("c.doc");
    ExternalFileException error =
        Thrown([&] { ExternalFile(source.c_str()).Copy(target.c_str(), false, false); });
    EXPECT_EQ(std::string(error.GetErrorText()), SystemText(EEXIST) + " (Copy to: " + target + ")");
    EXPECT_STREQ(error.GetFileName(), source.c_str());
    EXPECT_EQ(tree.Read("c.doc"), "c");

    error = Thrown([&] { ExternalFile(source.c_str()).Copy(target.c_str(), true, true); });
    EXPECT_STREQ(error.GetErrorText(), "Decompression not supported in this version");

    // Copying a file onto itself must not empty it.
    error = Thrown([&] { ExternalFile(source.c_str()).Copy(source.c_str(), true, false); });
    EXPECT_EQ(tree.Read("a.txt"), "a");

    // A read-only target is not replaced, whoever runs the copy.
    chmod(target.c_str(), 0444);
    error = Thrown([&] { ExternalFile(source.c_str()).Copy(target.c_str(), true, false); });
    // The superuser could open a file of mode 0444 for writing, so this refusal cannot rest on a
    // failing open alone.
    EXPECT_EQ(std::string(error.GetErrorText()), SystemText(EACCES) + " (Copy to: " + target + ")");
    EXPECT_EQ(tree.Read("c.doc"), "c");

    // The target is still read-only from the step before, so getting ENOENT and not EACCES shows
    // that the missing source is noticed first.
    error =
        Thrown([&] { ExternalFile(tree.Path("none").c_str()).Copy(target.c_str(), true, false); });
    EXPECT_EQ(std::string(error.GetErrorText()), SystemText(ENOENT) + " (Copy to: " + target + ")");
}

// ---- Directory trees ----

TEST(ExternalFileDirectories, CreateEveryLevelAndRemoveTheTree) {
    TempDirectory tree;
    // Only the directories one, two and three are made. The last part, x.txt, is the name and is
    // left alone.
    ExternalFile file(tree.Path("one\\two/three/x.txt").c_str());
    EXPECT_FALSE(file.Exists());
    EXPECT_TRUE(file.CreateDirectoryPath());
    EXPECT_TRUE(file.Exists());
    // Asking for a path that already exists succeeds as well, so callers need not check first.
    EXPECT_TRUE(file.CreateDirectoryPath());

    tree.Write("one/f1", "1");
    tree.Write("one/two/f2", "2");
    tree.Write("one/two/three/f3", "3");
    tree.MakeDirectory("one/empty");
    // A link inside the tree goes; what it points at stays.
    tree.Write("outside/keep.txt", "keep");
    std::filesystem::create_directory_symlink(tree.Path("outside"), tree.Path("one/two/link"));

    // The trailing slash makes one part of the directory path. Without it one would be the name,
    // and the removal would concern its parent.
    ExternalFile top(tree.Path("one/").c_str());
    // With both flags off only the directory itself is removed, which fails as long as it holds
    // anything. The error names it without the trailing slash.
    const ExternalFileException error = Thrown([&] { top.RemoveDirectoryPath(false, false); });
    EXPECT_STREQ(error.GetErrorText(), SystemText(ENOTEMPTY).c_str());
    EXPECT_STREQ(error.GetFileName(), tree.Path("one").c_str());

    top.RemoveDirectoryPath(true, true);
    EXPECT_FALSE(tree.Exists("one"));
    EXPECT_EQ(tree.Read("outside/keep.txt"), "keep");
}

TEST(ExternalFileDirectories, RelativePathsAndTheCurrentDirectory) {
    TempDirectory tree;
    TextString reason;
    ASSERT_TRUE(ChangeCurrentDirectory(tree.Path().c_str(), reason));
    // The parent path of a path ending in a slash is the same path without it, which is the form
    // current_path returns.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(tree.Path("")).parent_path());
    EXPECT_TRUE(ExternalFile("a\\b\\").CreateDirectoryPath());
    EXPECT_TRUE(tree.Exists("a/b"));

    // Blanks around the path are ignored, and it is relative to the directory entered above.
    EXPECT_TRUE(ChangeCurrentDirectory("  a/b  ", reason));
    ExternalFile here;
    ASSERT_TRUE(here.SetToCurrentDirectory());
    // The last part of the current directory becomes the name, so here stands for b inside a and
    // not for something inside b.
    EXPECT_STREQ(here.GetName(), "b");
    EXPECT_STREQ(here.GetFullName(), tree.Path("a/b").c_str());

    EXPECT_TRUE(ChangeCurrentDirectory("", reason));
    EXPECT_FALSE(ChangeCurrentDirectory(tree.Path("none").c_str(), reason));
    // The message shows the directory with a separator at its end, although none was passed in.
    EXPECT_EQ(std::string(reason.GetView()),
              "No such file or directory: '" + tree.Path("none/") + "'");
    const ExternalFileException error =
        Thrown([&] { ExternalFile(tree.Path("none/x").c_str()).ChangeDirectory(); });
    // Only the directory part of the object's path is entered, so the error names none/ and leaves
    // out x.
    EXPECT_STREQ(error.GetFileName(), tree.Path("none/").c_str());
}

// ---- Information ----

TEST(ExternalFileInformation, SizesRoundToUnits) {
    TempDirectory tree;
    tree.Write("511", std::string(511, 'x'));
    tree.Write("512", std::string(512, 'x'));
    EXPECT_EQ(ExternalFile(tree.Path("511").c_str()).GetSizeKilobytes(), 0);
    EXPECT_EQ(ExternalFile(tree.Path("512").c_str()).GetSizeKilobytes(), 1);
    // A pattern stands for the first match in sorted order, here 511 before 512.
    EXPECT_EQ(ExternalFile(tree.Path("5*").c_str()).GetSize(), 511u);

    const std::string big = tree.Write("big", "");
    // Extending the file with truncate gives it 5 GiB without writing that much data. In bytes
    // that is 5368709120, or 1 times 4294967296 plus 1073741824, which explains the two parts
    // below.
    ASSERT_EQ(truncate(big.c_str(), 5LL * 1024 * 1024 * 1024), 0);
    ExternalFile file(big.c_str());
    uint32_t high = 0;
    uint32_t low = 0;
    file.GetSizeParts(high, low);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 1073741824u);
    // GetSize returns just the low 32 bits. Files of 4 GiB and more need GetSizeParts or one of
    // the scaled sizes, which give 5242880 KB and 5120 MB here.
    EXPECT_EQ(file.GetSize(), 1073741824u);
    EXPECT_EQ(file.GetSizeKilobytes(), 5242880);
    EXPECT_EQ(file.GetSizeMegabytes(), 5120);

    EXPECT_EQ(ExternalFile(tree.Path("none").c_str()).GetSize(), 0u);
    EXPECT_EQ(ExternalFile(tree.Path().c_str()).GetSize(), 0u);
    EXPECT_GT(ExternalFile(tree.Path().c_str()).GetFreeSpaceKilobytes(), 0);
}

TEST(ExternalFileInformation, ModifiedTime) {
    TempDirectory tree;
    const std::string path = tree.Write("f", "x");
    const struct timeval times[2] = {{1, 0}, {1234567890, 0}};
    utimes(path.c_str(), times);
    // The value is in seconds since the Unix epoch. A missing file and a directory both give 0, so
    // 0 does not tell them apart.
    EXPECT_EQ(ExternalFile(path.c_str()).GetModifiedTime(), 1234567890);
    EXPECT_EQ(ExternalFile(tree.Path("sub").c_str()).GetModifiedTime(), 0);
    tree.MakeDirectory("dir");
    EXPECT_EQ(ExternalFile(tree.Path("dir").c_str()).GetModifiedTime(), 0);
}

TEST(ExternalFileInformation, Attributes) {
    TempDirectory tree;
    const std::string path = tree.Write("f.txt", "x");
    tree.Write(".hidden", "x");
    ExternalFile file(path.c_str());
    EXPECT_FALSE(file.IsReadOnly());
    file.SetReadOnly(true);
    EXPECT_TRUE(file.IsReadOnly());
    file.SetReadOnly(false);
    EXPECT_FALSE(file.IsReadOnly());
    // Hidden follows from the leading dot in the name and is not a stored flag.
    EXPECT_TRUE(ExternalFile(tree.Path(".hidden").c_str()).IsHidden());
    EXPECT_FALSE(file.IsHidden());
    // With an empty name the query falls on the directory itself.
    EXPECT_TRUE(ExternalFile(tree.Path("").c_str()).HasAttributes(ExternalFile::kDirectory));

    const ExternalFileException error =
        Thrown([&] { ExternalFile(tree.Path("none").c_str()).SetArchive(true); });
    EXPECT_STREQ(error.GetErrorText(), SystemText(ENOENT).c_str());

    // Tries out whether the file system can store attribute bits at all, since the checks below
    // depend on it. Those above do not and have already run.
    if (!platform::SetAttributeBits(path.c_str(), 0x20)) {
        GTEST_SKIP() << "no extended attributes on this file system";
    }
    // Clears what the trial stored, so that the setters below start from no bits.
    platform::SetAttributeBits(path.c_str(), 0);
    file.SetArchive(true);
    file.SetSystem(true);
    EXPECT_TRUE(file.IsArchive());
    EXPECT_TRUE(file.IsSystem());
    EXPECT_FALSE(file.IsTemporary());
    // Clearing one attribute must leave the other stored one in place, which is why IsSystem is
    // asked again afterwards.
    file.SetArchive(false);
    EXPECT_FALSE(file.IsArchive());
    EXPECT_TRUE(file.IsSystem());
}

TEST(ExternalFileInformation, ShortPathIsTheFullNameOfAnExistingEntry) {
    TempDirectory tree;
    const std::string path = tree.Write("f", "x");
    EXPECT_STREQ(ExternalFile(path.c_str()).GetShortPath(), path.c_str());
    // The current directory may no longer exist, since RelativePathsAndTheCurrentDirectory leaves
    // the process inside its own temporary tree. The overload with an error code reports that and
    // does not throw, and the directory is restored below only if it could be read.
    std::error_code noCurrent;
    const std::filesystem::path before = std::filesystem::current_path(noCurrent);
    ASSERT_EQ(chdir(tree.Root().c_str()), 0);
    // The relative ./f comes back as an absolute path, so it must be resolved against the current
    // directory and not just copied.
    EXPECT_STREQ(ExternalFile("./f").GetShortPath(), path.c_str());
    if (!noCurrent) {
        std::filesystem::current_path(before, noCurrent);
    }
    const ExternalFileException error =
        Thrown([&] { ExternalFile(tree.Path("none").c_str()).GetShortPath(); });
    EXPECT_STREQ(error.GetErrorText(), SystemText(ENOENT).c_str());

    // Starts with a text to show that the output is emptied even when the call returns false.
    TextString out("old");
    EXPECT_FALSE(ExternalFile(path.c_str()).GetVersionText(out));
    EXPECT_STREQ(out.GetText(), "");
}

// ---- Temporary names and error texts ----

TEST(ExternalFileTempNames, NamesFollowTheFormatAndDoNotExist) {
    TempDirectory tree;
    ExternalFile file;
    file.MakeTempName((tree.Path() + " ").c_str());
    // Kept in a named string because the match results hold iterators into it. The same goes for
    // next below.
    const std::string first = file.GetFullName();
    // The groups are a start value, the current second and a counter, in this order.
    const std::regex format(tree.Path() + "T(\\d+)_(\\d+)_(\\d+)\\.tmp");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(first, parts, format)) << first;
    EXPECT_FALSE(file.FileExists());

    // An existing name is passed over. The next name is taken for this second and the
    // following one, in case the clock moves on in between.
    const std::string start = parts[1];
    const long long now = std::stoll(parts[2]);
    const int counter = std::stoi(parts[3]);
    for (const long long second : {now, now + 1}) {
        tree.Write(
            "T" + start + "_" + std::to_string(second) + "_" + std::to_string(counter + 1) + ".tmp",
            "taken");
    }
    file.MakeTempName(tree.Path().c_str());
    const std::string next = file.GetFullName();
    ASSERT_TRUE(std::regex_match(next, parts, format)) << next;
    // With a first counter of 7, number 8 is taken by the files just written, so the next free
    // name carries 9.
    EXPECT_EQ(std::stoi(parts[3]), counter + 2);
    EXPECT_FALSE(file.FileExists());
}

// A name in a directory that is not there could never be created: the directory is named in
// the error, whether it is missing or a file.
TEST(ExternalFileTempNames, DirectoryThatIsNoDirectoryFails) {
    TempDirectory tree;
    tree.Write("file.txt", "x");
    const struct {
        std::string directory;
        // The path the error must name. It has no trailing slash even where the directory was
        // passed with one.
        std::string named;
        int error;
    } cases[] = {
        {tree.Path("none"), tree.Path("none"), ENOENT},
        {tree.Path("none") + "/", tree.Path("none"), ENOENT},
        {tree.Path("file.txt"), tree.Path("file.txt"), ENOTDIR},
    };
    for (const auto& c : cases) {
        const ExternalFileException error =
            Thrown([&] { ExternalFile().MakeTempName(c.directory.c_str()); });
        EXPECT_STREQ(error.GetFileName(), c.named.c_str());
        EXPECT_STREQ(error.GetErrorText(), SystemText(c.error).c_str()) << c.directory;
    }
    // A null argument falls back on TMPDIR, and a missing directory there must fail just like one
    // passed in.
    setenv("TMPDIR", tree.Path("none").c_str(), 1);
    EXPECT_STREQ(Thrown([] { ExternalFile().MakeTempName(nullptr); }).GetErrorText(),
                 SystemText(ENOENT).c_str());
    unsetenv("TMPDIR");
}

// Both null and "" select the default directory. TMPDIR is used when set; otherwise it is a
// directory below /tmp with the effective user id in its name, which must exist after the call and
// be open to its owner only.
TEST(ExternalFileTempNames, DefaultDirectoryIsPrivate) {
    TempDirectory tree;
    setenv("TMPDIR", tree.Path("").c_str(), 1);
    ExternalFile file;
    file.MakeTempName(nullptr);
    EXPECT_STREQ(file.GetDirectoryPath(), tree.Path().c_str());

    unsetenv("TMPDIR");
    file.MakeTempName("");
    const std::string directory = "/tmp/frelk-" + std::to_string(geteuid()) + "/";
    EXPECT_STREQ(file.GetDirectoryPath(), directory.c_str());
    struct stat info;
    ASSERT_EQ(stat(directory.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Pins the texts to literal strings. The other tests build their expected messages with SystemText
// and would not notice if it returned something wrong.
TEST(ExternalFileErrors, LastErrorTextComesFromErrno) {
    EXPECT_EQ(SystemText(ENOENT), "No such file or directory");
    EXPECT_EQ(SystemText(EACCES), "Permission denied");
}

}  // namespace
