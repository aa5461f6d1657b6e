/*
 * Synchronises small directory trees and checks what ScriptDirectorySync reports: the names in the
 * copied and deleted variables, and the log lines that CapturedOutput collects in memory. Results
 * are sorted before they are compared, so the tests do not depend on the order in which entries
 * are visited.
 */
#include "engine/ScriptDirectorySync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ProgramVariable.h"
#include "foundation/ExternalFileConsole.h"
#include "support/TempDirectory.h"

namespace {

class CapturedOutput : public ExternalFileConsole {
public:
    CapturedOutput() { SetEcho(false); }
    // The flush has to happen here: once the base destructor runs, a virtual call no longer
    // reaches this OutputLine and the vector is gone.
    ~CapturedOutput() override { Flush(); }

    std::vector<std::string> lines;

protected:
    void OutputLine(const char* line) override { lines.emplace_back(line); }
};

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> LinesOf(const ProgramVariable& variable) {
    std::vector<std::string> lines;
    for (const ListItem* item = variable.GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        lines.emplace_back(static_cast<const TextLine*>(item)->GetText().GetText());
    }
    return lines;
}

TEST(ScriptDirectorySync, CollectsAndLogsEveryEntry) {
    TempDirectory tree;
    tree.Write("src/a.txt", "new");
    tree.Write("src/sub/b.txt", "b");
    tree.Write("src/blocked", "file in the source, directory in the target");
    tree.Write("dst/a.txt", "old contents");
    tree.Write("dst/old.txt", "gone");
    // The same name is a file in the source and a directory in the target, so the entry cannot be
    // processed and appears in neither variable.
    tree.MakeDirectory("dst/blocked");
    ProgramVariable copied(nullptr, nullptr);
    ProgramVariable deleted(nullptr, nullptr);
    CapturedOutput output;

    ScriptDirectorySync sync(true, &copied, &deleted, output);
    sync.SetRecursive(true);
    sync.SetAccept(true);
    sync.Run(tree.Path("dst").c_str(), tree.Path("src").c_str());

    EXPECT_EQ(Sorted(LinesOf(copied)), (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));
    EXPECT_EQ(LinesOf(deleted), (std::vector<std::string>{"old.txt"}));
    // Four changes give one line each, and the blocked entry gives two: the reason and the file.
    ASSERT_EQ(output.lines.size(), 6u);
    // Sorting puts the line that begins with blanks first, and "*" before the letters of the other
    // labels, so the indexes below are fixed.
    const std::vector<std::string> logged = Sorted(output.lines);
    EXPECT_EQ(logged[0], "              file: blocked");
    EXPECT_EQ(logged[1].substr(0, 20), "... *NOT PROCESSED* ");
    EXPECT_GT(logged[1].size(), 20u) << "the reason follows the label";
    EXPECT_EQ(
        Sorted({logged[2], logged[3], logged[4], logged[5]}),
        (std::vector<std::string>{"... Copied          sub/b.txt", "... Created         sub/",
                                  "... Deleted         old.txt", "... Replaced        a.txt"}));
}

TEST(ScriptDirectorySync, FillsTheVariablesWithoutLog) {
    TempDirectory tree;
    tree.Write("src/same.txt", "same");
    tree.MakeDirectory("dst");
    ProgramVariable copied(nullptr, nullptr);
    ProgramVariable deleted(nullptr, nullptr);
    CapturedOutput output;
    {
        ScriptDirectorySync sync(false, &copied, &deleted, output);
        sync.Run(tree.Path("dst").c_str(), tree.Path("src").c_str());
    }
    EXPECT_EQ(LinesOf(copied), (std::vector<std::string>{"same.txt"}));
    EXPECT_TRUE(output.lines.empty());

    // The target now equals the source. The run still sets both variables, so "same.txt" from the
    // first run is gone and each has no lines.
    ScriptDirectorySync nothingToDo(false, &copied, &deleted, output);
    nothingToDo.Run(tree.Path("dst").c_str(), tree.Path("src").c_str());
    EXPECT_TRUE(copied.IsSet());
    EXPECT_EQ(copied.GetLineCount(), 0);
    EXPECT_TRUE(deleted.IsSet());
    EXPECT_EQ(deleted.GetLineCount(), 0);
}

}  // namespace
