#include "foundation/TextLineReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/tasking/EventObject.h"
#include "platform/tasking/ThreadStop.h"
#include "support/TempDirectory.h"
#include "support/TextBytes.h"

namespace {

std::vector<std::string> ReadAll(TextLineReader& reader) {
    std::vector<std::string> lines;
    TextString line;
    while (reader.ReadLine(line)) {
        lines.push_back(Bytes(line));
    }
    return lines;
}

TEST(TextLineReaderTest, ReadsLinesWithOrWithoutFinalLineEnd) {
    struct Case {
        const char* content;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"\n\nx\n", {"", "", "x"}},
    };
    TempDirectory dir;
    for (const Case& c : cases) {
        const std::string file = dir.Write("in.txt", c.content);
        TextLineReader reader(file.c_str());
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_EQ(c.lines, ReadAll(reader)) << c.content;
        EXPECT_EQ(static_cast<int32_t>(c.lines.size()), reader.GetLineCount());
        TextString line;
        EXPECT_FALSE(reader.ReadLine(line));
    }
}

// A device that never ends a line ends the reading at the bound of a file that is not a regular
// one, where its line grew without end; a FIFO that no one writes is waited for only until the
// thread's stop.
TEST(TextLineReaderTest, ADeviceOrFifoHoldsTheReaderOnlyWithinItsBounds) {
    TextLineReader device("/dev/zero");
    ASSERT_TRUE(device.IsOpen());
    TextString line;
    EXPECT_FALSE(device.ReadLine(line));
    EXPECT_TRUE(device.RefusedALongLine());

    TempDirectory dir;
    const std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    platform::EventObject stop(true, true);
    const platform::ThreadStopScope stopped(&stop);
    const TextLineReader waiting(fifo.c_str());
    EXPECT_FALSE(waiting.IsOpen());
}

TEST(TextLineReaderTest, MissingFileReadsNothing) {
    TempDirectory dir;
    TextLineReader reader(dir.Path("missing.txt").c_str());
    EXPECT_FALSE(reader.IsOpen());
    TextString line;
    EXPECT_FALSE(reader.ReadLine(line));
}

}  // namespace
