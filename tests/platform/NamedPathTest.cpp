#include "platform/files/NamedPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDirectory.h"

namespace {

using platform::NamedPathUse;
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
        EXPECT_STREQ(refusal, entry.refusal)
            << "\"" << entry.path << "\" for use " << static_cast<int>(entry.use);
    }
}

TEST(NamedPathTest, FindsTheRootBehindALink) {
    TempDirectory scratch;
    const std::filesystem::path link = std::filesystem::path(scratch.Root()) / "top";
    std::filesystem::create_directory_symlink("/", link);
    EXPECT_STREQ(RefusedPathText(link.string(), NamedPathUse::RemoveDirectory),
                 "Cannot remove the root directory");
    EXPECT_STREQ(RefusedPathText((link / "*").string(), NamedPathUse::DeleteFile),
                 "Cannot delete files of the root directory");
    EXPECT_EQ(RefusedPathText(scratch.Root(), NamedPathUse::RemoveDirectory), nullptr);
}

}  // namespace
