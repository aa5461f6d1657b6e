/*
 * Checks the rules that judge a path before a directory or file operation is carried out on it.
 * RefusedPathText answers with the reason for a refusal, or nullptr when the path may be used in
 * the given way; IsNamedLink and OverlapOf answer narrower questions about links and nested
 * directories. The first test works on names alone, while the others build links and folders in a
 * scratch directory, because the answer then depends on what is on disk. Nothing is removed
 * through the paths under test: they are only asked about.
 */
#include "platform/files/NamedPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDirectory.h"

namespace {

using platform::DirectoryOverlap;
using platform::IsNamedLink;
using platform::NamedPathUse;
using platform::OverlapOf;
using platform::RefusedPathText;

struct NamedPathCase {
    std::string path;
    NamedPathUse use;
    const char* refusal;  // nullptr: the name may be used so
};

TEST(NamedPathTest, RefusesWhatNamesNothingAndTheRootForRemovals) {
    const NamedPathCase cases[] = {
        {"", NamedPathUse::RemoveDirectory, "Cannot remove empty directory name"},
        {" \t", NamedPathUse::RemoveDirectory, "Cannot remove empty directory name"},
        {"/", NamedPathUse::RemoveDirectory, "Cannot remove the root directory"},
        {"//./", NamedPathUse::RemoveDirectory, "Cannot remove the root directory"},
        {"\\", NamedPathUse::RemoveDirectory, "Cannot remove the root directory"},
        {"/tmp/..", NamedPathUse::RemoveDirectory, "Cannot remove the root directory"},
        {"/tmp", NamedPathUse::RemoveDirectory, nullptr},
        {"scratch/", NamedPathUse::RemoveDirectory, nullptr},
        {".", NamedPathUse::RemoveDirectory, "Cannot remove a directory named by '.' or '..'"},
        {"scratch/../", NamedPathUse::RemoveDirectory,
         "Cannot remove a directory named by '.' or '..'"},
        {"scratch\\.", NamedPathUse::RemoveDirectory,
         "Cannot remove a directory named by '.' or '..'"},
        {"", NamedPathUse::CreateDirectory, "Cannot create empty directory name"},
        {"  ", NamedPathUse::CreateDirectory, "Cannot create empty directory name"},
        {"scratch", NamedPathUse::CreateDirectory, nullptr},
        {"", NamedPathUse::WriteFile, "Cannot write to empty file name"},
        {"dir/", NamedPathUse::WriteFile, "Cannot write to empty file name"},
        {"dir\\ ", NamedPathUse::WriteFile, "Cannot write to empty file name"},
        {".", NamedPathUse::WriteFile, "Cannot write to empty file name"},
        {"dir/..", NamedPathUse::WriteFile, "Cannot write to empty file name"},
        {"dir/ a.txt", NamedPathUse::WriteFile, nullptr},
        {"  ", NamedPathUse::DeleteFile, "Cannot delete empty file name"},
        {"/*", NamedPathUse::DeleteFile, "Cannot delete files of the root directory"},
        {"/tmp/../*.log", NamedPathUse::DeleteFile, "Cannot delete files of the root directory"},
        {"/a.log", NamedPathUse::DeleteFile, nullptr},
        {"/tmp/*.log", NamedPathUse::DeleteFile, nullptr},
        {"", NamedPathUse::RenameFile, "Cannot rename empty file name"},
        {"dir/a", NamedPathUse::RenameFile, nullptr},
        {" ", NamedPathUse::SyncDirectory, "Cannot synchronise empty directory name"},
        {"/", NamedPathUse::SyncDirectory, nullptr},
    };
    for (const NamedPathCase& entry : cases) {
        const char* refusal = RefusedPathText(entry.path, entry.use);
        // EXPECT_STREQ takes null pointers and holds two of them equal, so rows with and without a
        // refusal share one check. A null pointer and an empty text would differ.
        EXPECT_STREQ(refusal, entry.refusal)
            << "\"" << entry.path << "\" for use " << static_cast<int>(entry.use);
    }
}

TEST(NamedPathTest, FindsTheRootBehindALink) {
    TempDirectory scratch;
    const std::filesystem::path link = std::filesystem::path(scratch.Root()) / "top";
    std::filesystem::create_directory_symlink("/", link);
    // The link is itself a symbolic link, yet the answer names the root, so the root check has to
    // come before the link check.
    EXPECT_STREQ(RefusedPathText(link.string(), NamedPathUse::RemoveDirectory),
                 "Cannot remove the root directory");
    // Here the link is only the folder of the pattern and has to be resolved before the folder can
    // be known as the root.
    EXPECT_STREQ(RefusedPathText((link / "*").string(), NamedPathUse::DeleteFile),
                 "Cannot delete files of the root directory");
    EXPECT_EQ(RefusedPathText(scratch.Root(), NamedPathUse::RemoveDirectory), nullptr);
}

// A directory whose name is a symbolic link, wherever it leads, is refused for a removal before
// anything could follow it; a link in the middle of a name is passed like any other level.
TEST(NamedPathTest, ARemovalNamedByALinkIsRefusedWhereverTheLinkLeads) {
    TempDirectory scratch;
    const std::filesystem::path root(scratch.Root());
    std::filesystem::create_directories(root / "target/inner");
    // The relative target is resolved from the directory that holds the link, so this leads to
    // root/target. The link "loop" names itself and "dangling" names nothing, so neither can be
    // followed to an end.
    std::filesystem::create_directory_symlink("target", root / "folder-link");
    std::filesystem::create_symlink((root / "target/file.txt").string(), root / "file-link");
    std::filesystem::create_symlink("loop", root / "loop");
    std::filesystem::create_symlink("missing", root / "dangling");
    // With a slash at the end the system would look through the link at its target, so the forms
    // with one and two slashes show that the name is judged without them.
    for (const char* name :
         {"folder-link", "folder-link/", "folder-link//", "file-link", "loop", "dangling"}) {
        const std::string path = (root / name).string();
        EXPECT_TRUE(IsNamedLink(path)) << name;
        EXPECT_STREQ(RefusedPathText(path, NamedPathUse::RemoveDirectory),
                     "Cannot remove a directory named by a symbolic link")
            << name;
    }
    // In "folder-link/inner" the last level is a real directory, so the link before it does not
    // matter. A missing directory is not refused either: whether it exists is left to the removal
    // itself.
    for (const char* name : {"target", "target/", "folder-link/inner", "missing"}) {
        const std::string path = (root / name).string();
        EXPECT_FALSE(IsNamedLink(path)) << name;
        EXPECT_EQ(RefusedPathText(path, NamedPathUse::RemoveDirectory), nullptr) << name;
    }
}

// Two directories are the same or one lies inside the other's tree after ".", ".." and links,
// also where the inner one does not exist yet; a name that only begins like the other is apart.
TEST(NamedPathTest, TellsHowTwoDirectoriesLieAfterDotsAndLinks) {
    TempDirectory scratch;
    const std::filesystem::path root(scratch.Root());
    std::filesystem::create_directories(root / "data/backup");
    std::filesystem::create_directories(root / "data2");
    std::filesystem::create_directories(root / "up/in");
    std::filesystem::create_directory_symlink("data", root / "data-link");
    // From up/in the target "../.." leads back to the scratch root, so this link lies deep in the
    // tree but stands for its top.
    std::filesystem::create_directory_symlink("../..", root / "up/in/top");
    struct Case {
        const char* source;
        const char* target;
        DirectoryOverlap overlap;
    };
    // The overlap is told from the resolved places, not from the spelling. "up/in/top" looks as if
    // it lay inside "up/in", but it is the scratch root, so the source is the inner one. The pair
    // "data" and "data2" guards against comparing by beginning alone: the shorter name counts as a
    // parent only when a whole level ends there.
    const Case cases[] = {
        {"data", "data", DirectoryOverlap::Same},
        {"data/", "data-link", DirectoryOverlap::Same},
        {"data/backup/..", "./data", DirectoryOverlap::Same},
        {"up/in/top", ".", DirectoryOverlap::Same},
        {"data", "data/backup", DirectoryOverlap::TargetInsideSource},
        {"data", "data/new/deeper", DirectoryOverlap::TargetInsideSource},
        {"data-link", "data/backup", DirectoryOverlap::TargetInsideSource},
        {"data", "data2/../data-link/backup", DirectoryOverlap::TargetInsideSource},
        {"up/in", "up", DirectoryOverlap::SourceInsideTarget},
        {"up/in", "up/in/top", DirectoryOverlap::SourceInsideTarget},
        {"data", "data2", DirectoryOverlap::Apart},
        {"data/backup", "up/in", DirectoryOverlap::Apart},
    };
    // Joining plain text keeps the dots, links and end slashes of each row as written, so
    // resolving them is left to OverlapOf.
    const std::string base = root.string() + "/";
    for (const Case& c : cases) {
        EXPECT_EQ(OverlapOf(base + c.source, base + c.target), c.overlap)
            << c.source << " and " << c.target;
    }
}

}  // namespace
