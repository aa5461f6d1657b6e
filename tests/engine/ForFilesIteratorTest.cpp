/*
 * Checks which names FOR FILES and FOR DIRS hand to a loop, and in what order where that is fixed.
 * The fixture builds a small tree, and Names runs a loop over it that puts each name in brackets,
 * so that empty results, duplicates and borders between names stay visible.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"
#include "support/TempDirectory.h"

namespace {

// FOR FILES and FOR DIRS over a small tree; each test's loop collects the names it gets, with
// the tree's root cut off, into R.
class ForFilesIteratorTest : public ::testing::Test {
protected:
    // B.TXT tests case in matching and sorting; the directory without files has to be made
    // explicitly.
    ForFilesIteratorTest() {
        tree.Write("a.txt", "");
        tree.Write("B.TXT", "");
        tree.Write("c.log", "");
        tree.Write("sub/d.txt", "");
        tree.Write("sub/deeper/e.txt", "");
        tree.MakeDirectory("empty");
    }

    // The loop runs over the form with the pattern given relative to the root.
    std::string Names(const std::string& form, const std::string& pattern,
                      const std::string& options = "") {
        const std::string root = tree.Path();
        const std::string script = "R = \"\"; FOR F = " + form + " \"" + root + pattern + "\" " +
                                   options + "; R = R & \"[\" & F & \"]\"; NEXT;";
        // The parameterless local text named script hides the member, hence the explicit this.
        std::string names = this->script.Evaluate(script, "R");
        // The root occurs once for each name found, so it is cut out until none is left.
        for (size_t at = names.find(root); at != std::string::npos; at = names.find(root)) {
            names.erase(at, root.size());
        }
        return names;
    }

    TempDirectory tree;
    InterpreterCoreScript script;
};

// Matching ignores case but the order does not: B.TXT comes before a.txt. A missing directory
// gives no names and doesn't stop the program.
TEST_F(ForFilesIteratorTest, FilesMatchTheNameWithoutRegardToCase) {
    EXPECT_EQ(Names("FILES", "*.txt"), "[B.TXT][a.txt]");
    EXPECT_EQ(Names("FILES", "?.LOG"), "[c.log]");
    EXPECT_EQ(Names("FILES", "*"), "[B.TXT][a.txt][c.log]");
    EXPECT_EQ(Names("FILES", "sub/*.txt"), "[sub/d.txt]");
    EXPECT_EQ(Names("FILES", "none*"), "");
    EXPECT_EQ(Names("FILES", "missing/*"), "");
}

TEST_F(ForFilesIteratorTest, RecursiveFilesWalkTheDirectoriesBelow) {
    const std::string names = Names("FILES", "*.txt", "RECURSIVE");
    // The order of a recursive walk is left open. Equal total length together with the presence of
    // each name rules out extra or repeated ones.
    EXPECT_EQ(names.size(), std::string("[B.TXT][a.txt][sub/d.txt][sub/deeper/e.txt]").size())
        << names;
    for (const char* name : {"[B.TXT]", "[a.txt]", "[sub/d.txt]", "[sub/deeper/e.txt]"}) {
        EXPECT_NE(names.find(name), std::string::npos) << name << " in " << names;
    }
    EXPECT_EQ(Names("FILES", "missing/*", "RECURSIVE"), "");
}

// A plain path lists the directories inside it, while a pattern such as s* selects among the
// directories themselves, so "sub" gives sub/deeper but "s*" gives sub.
TEST_F(ForFilesIteratorTest, DirsListTheDirectoriesInsideAPath) {
    EXPECT_EQ(Names("DIRS", ""), "[empty][sub]");
    EXPECT_EQ(Names("DIRS", "sub"), "[sub/deeper]");
    EXPECT_EQ(Names("DIRS", "s*"), "[sub]");
    EXPECT_EQ(Names("DIRS", "empty"), "");
    EXPECT_EQ(Names("DIRS", "missing"), "");
    const std::string names = Names("DIRS", "", "RECURSIVE");
    for (const char* name : {"[empty]", "[sub]", "[sub/deeper]"}) {
        EXPECT_NE(names.find(name), std::string::npos) << name << " in " << names;
    }
    EXPECT_EQ(names.size(), std::string("[empty][sub][sub/deeper]").size()) << names;
}

}  // namespace
