/*
 * Writes log records to files in a temporary directory and matches the content against regular
 * expressions, since the time stamps vary. A record runs from Open through writes to the stream
 * from GetWriter up to Close, and GetWriter returns null when no record is open.
 */
#include "foundation/LogFileWriter.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/TempDirectory.h"

namespace {

const char* const kStamp = "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}";

TEST(LogFileWriterTest, WritesStampedRecords) {
    TempDirectory dir;
    const std::string file = dir.Write("run.log", "earlier\n");
    LogFileWriter log(file.c_str(), "job7");
    log.Open();
    ASSERT_NE(nullptr, log.GetWriter());
    *log.GetWriter() << "started\n";
    log.Close();
    EXPECT_EQ(nullptr, log.GetWriter());
    log.Open();
    *log.GetWriter() << "two\nlines\n";
    log.Close();
    // One line from the first record and two from the second; the line already in the file is not
    // counted.
    EXPECT_EQ(3, log.GetTotalLines());
    const std::string expected =
        std::string("earlier\n") + kStamp + " job7 started\n" + kStamp + " job7 two\nlines\n";
    EXPECT_TRUE(std::regex_match(ReadFileBytes(file), std::regex(expected))) << ReadFileBytes(file);
}

TEST(LogFileWriterTest, RecordWithoutLineEndStaysOpen) {
    TempDirectory dir;
    const std::string file = dir.Path("run.log");
    LogFileWriter log(file.c_str());
    log.Open();
    log.Close();
    // Nothing was written, so Close found no line end and kept the record open. The second Open
    // then continues it, which is why the file shows a single stamp.
    ASSERT_NE(nullptr, log.GetWriter());
    log.Open();
    *log.GetWriter() << "text\n";
    log.Close();
    EXPECT_TRUE(std::regex_match(ReadFileBytes(file), std::regex(std::string(kStamp) + " text\n")));
}

TEST(LogFileWriterTest, DisabledWriterWritesNothing) {
    TempDirectory dir;
    const std::string file = dir.Path("run.log");
    LogFileWriter log(file.c_str());
    log.SetEnabled(false);
    log.Open();
    EXPECT_EQ(nullptr, log.GetWriter());
    // A disabled writer does not even create the file.
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
