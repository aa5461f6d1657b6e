/*
 * Checks the line writer by what it leaves in a file or on standard output: indentation, line
 * count, append or replace, and targets that cannot be opened. The tests that compare file
 * contents let the writer go out of scope first, so that its output is complete when the file is
 * read back.
 */
#include "foundation/TextLineWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/TempDirectory.h"

namespace {

TEST(TextLineWriterTest, IndentsEveryLineThatReceivesBytes) {
    TempDirectory dir;
    const std::string file = dir.Path("out.txt");
    int32_t lines;
    {
        TextLineWriter writer(file.c_str(), false, false);
        ASSERT_TRUE(writer.IsOpen());
        writer.SetIndent(17) << "a\nb";
        writer.SetIndent(0) << "\n\nc\n";
        // Has to be read while the writer still exists; the block ends it before the file is
        // compared.
        lines = writer.GetLineCount();
    }
    const std::string blanks(17, ' ');
    EXPECT_EQ(blanks + "a\n" + blanks + "b\n\nc\n", ReadFileBytes(file));
    // The four line ends come after a, after b, on the empty line and after c. The b still has its
    // 17 blanks because its line began before the indent went back to 0.
    EXPECT_EQ(4, lines);
}

TEST(TextLineWriterTest, IndentChangedMidLineAppliesFromTheNextLine) {
    TempDirectory dir;
    const std::string file = dir.Path("out.txt");
    {
        TextLineWriter writer(file.c_str(), false, false);
        writer << "name";
        // The line already holds "name", so the 4 blanks first appear before "more".
        writer.SetIndent(4) << " help\nmore";
    }
    EXPECT_EQ("name help\n    more", ReadFileBytes(file));
}

TEST(TextLineWriterTest, AppendKeepsAndCreateReplacesTheFile) {
    TempDirectory dir;
    const std::string file = dir.Write("out.txt", "old\n");
    { TextLineWriter(file.c_str(), true, false) << "new\n"; }
    // Each writer is a temporary that ends with its statement, so the file is complete here. The
    // second argument selects appending.
    EXPECT_EQ("old\nnew\n", ReadFileBytes(file));
    { TextLineWriter(file.c_str(), false, true) << "x"; }
    EXPECT_EQ("x", ReadFileBytes(file));
}

TEST(TextLineWriterTest, UnopenableFileWritesNothing) {
    TempDirectory dir;
    // The directory "missing" is never made, so the open fails. Output sent afterwards must be
    // dropped without being counted and without creating the file.
    const std::string file = dir.Path("missing/out.txt");
    TextLineWriter writer(file.c_str(), false, false);
    EXPECT_FALSE(writer.IsOpen());
    writer << "a\nb\n";
    writer.PutChar('c');
    EXPECT_EQ(0, writer.GetLineCount());
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The file is the program's own output: a FIFO of its name, which no one reads, is refused at
// once where the open would wait for a reader for ever.
TEST(TextLineWriterTest, AFifoIsRefusedNotWaitedFor) {
    TempDirectory dir;
    const std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Both ways of opening must refuse it, so the loop covers appending and replacing.
    for (const bool append : {false, true}) {
        TextLineWriter writer(fifo.c_str(), append, false);
        EXPECT_FALSE(writer.IsOpen()) << append;
    }
}

TEST(TextLineWriterTest, WithoutNameWritesToStandardOutputAndLeavesItOpen) {
    testing::internal::CaptureStdout();
    {
        TextLineWriter writer(nullptr, false, false);
        EXPECT_TRUE(writer.IsOpen());
        writer << "first\n";
    }
    // The writer is gone by now. That this text still arrives, after "first", shows that the
    // writer did not close a stream it had not opened.
    fputs("second\n", stdout);
    fflush(stdout);
    EXPECT_EQ("first\nsecond\n", testing::internal::GetCapturedStdout());
}

}  // namespace
