#include "datastores/cache/CacheFile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "datastores/cache/CacheFileException.h"
#include "support/FileSizeLimit.h"
#include "support/TempDirectory.h"

namespace {

std::string Message(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const CacheFileException& failure) {
        return failure.GetMessage().GetText();
    }
    return "no failure";
}

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

class CacheFileTest : public ::testing::Test {
protected:
    TempDirectory scratch;
    const std::string path = scratch.Path("queue.cache");
    CacheFile cache{TextString(path.c_str())};
};

TEST_F(CacheFileTest, WritesTheHeaderAndRecordsByteForByte) {
    cache.Put("ab", 2, 0x01020304, 0);
    const std::string expected =
        std::string("CACHE_FILE_001.0000\0", 20) + Bytes({36, 0, 0, 0, 54, 0, 0, 0, 1, 0, 0, 0}) +
        std::string(4, '\0') + std::string("CFR\0", 4) + Bytes({4, 3, 2, 1}) +
        std::string(4, '\0') + Bytes({2, 0, 0, 0}) + "ab";
    EXPECT_EQ(scratch.Read("queue.cache"), expected);
}

TEST_F(CacheFileTest, HandsRecordsOutOldestFirstWithTheirBytes) {
    const std::string withZero("a\0b", 3);
    cache.Put(withZero.data(), 3, 10, 0);
    cache.Put("", 0, 20, 0);
    cache.Put("last", 4, 30, 0);
    EXPECT_EQ(cache.Count(), 3);
    TextString data;
    int32_t time = 0;
    int32_t second = 0;
    std::vector<std::string> taken;
    while (cache.ReadFirst(data, time, second)) {
        taken.emplace_back(data.GetText(), static_cast<size_t>(data.GetLength()));
        taken.back() += "@" + std::to_string(time);
        cache.Accept();
    }
    EXPECT_EQ(taken, (std::vector<std::string>{withZero + "@10", "@20", "last@30"}));
    EXPECT_EQ(scratch.Read("queue.cache").size(), 36u);
    // A queue of empty records only fills its file with their headers.
    cache.Put("", 0, 40, 0);
    cache.Put("", 0, 50, 0);
    ASSERT_TRUE(cache.ReadFirst(data, time, second));
    EXPECT_EQ(time, 40);
    cache.Accept();
    ASSERT_TRUE(cache.ReadFirst(data, time, second));
    EXPECT_EQ(time, 50);
}

TEST_F(CacheFileTest, RemovesMatchingRecordsIgnoringCaseAndKeepsTheRestWhole) {
    const std::string keep("keep\0tail", 9);
    cache.Put("Drop me", 7, 1, 0);
    cache.Put(keep.data(), 9, 2, 0);
    cache.Put("DROP too", 8, 3, 0);
    const std::string before = scratch.Read("queue.cache");
    EXPECT_EQ(cache.RemoveMatching("nothing*"), 0);
    EXPECT_EQ(scratch.Read("queue.cache"), before);
    EXPECT_EQ(cache.RemoveMatching("drop*"), 2);
    TextString data;
    int32_t time = 0;
    int32_t second = 0;
    ASSERT_TRUE(cache.ReadFirst(data, time, second));
    EXPECT_EQ(std::string(data.GetText(), static_cast<size_t>(data.GetLength())), keep);
    EXPECT_EQ(time, 2);
    // The zero byte ends the text that is matched.
    EXPECT_EQ(cache.RemoveMatching("KEEP"), 1);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Root()), {}), 1);
}

// A record that the disk has no room for, header or data, fails the put and leaves the queue as
// it was; the next put goes where the failed one began.
TEST_F(CacheFileTest, APutThatCannotBeWrittenLeavesTheQueueAsItWas) {
    cache.Put("first", 5, 1, 0);
    const uintmax_t size = std::filesystem::file_size(path);
    const auto putSecond = [&] { return Message([&] { cache.Put("second", 6, 2, 0); }); };
    EXPECT_EQ(RunWithFileSizeLimit(size, putSecond), "Cannot write next record header to file");
    EXPECT_EQ(RunWithFileSizeLimit(size + 16, putSecond), "Cannot write next record data to file");
    EXPECT_EQ(cache.Count(), 1);
    cache.Put("third", 5, 3, 0);
    std::vector<std::string> taken;
    TextString data;
    int32_t time = 0;
    int32_t second = 0;
    while (cache.ReadFirst(data, time, second)) {
        taken.emplace_back(data.GetText());
        cache.Accept();
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"first", "third"}));
}

// Taking the first record off rewrites the rest into a new file; when that cannot be written
// the queue keeps every record.
TEST_F(CacheFileTest, AnAcceptThatCannotBeWrittenKeepsTheQueue) {
    cache.Put("first", 5, 1, 0);
    cache.Put("second", 6, 2, 0);
    const std::string before = scratch.Read("queue.cache");
    EXPECT_EQ(RunWithFileSizeLimit(40, [&] { return Message([&] { cache.Accept(); }); }),
              "Cannot remove records from file");
    EXPECT_EQ(scratch.Read("queue.cache"), before);
    TextString data;
    int32_t time = 0;
    int32_t second = 0;
    ASSERT_TRUE(cache.ReadFirst(data, time, second));
    EXPECT_STREQ(data.GetText(), "first");
}

TEST_F(CacheFileTest, RefusesFilesThatAreNotCacheFilesAndLeavesThemAlone) {
    scratch.Write("queue.cache", "precious text that is not a queue");
    EXPECT_EQ(Message([&] { cache.Count(); }), "File does not have cache file format");
    EXPECT_EQ(Message([&] { cache.Clear(); }), "File does not have cache file format");
    EXPECT_EQ(scratch.Read("queue.cache"), "precious text that is not a queue");
    // An empty file becomes an empty queue.
    scratch.Write("queue.cache", "");
    EXPECT_EQ(cache.Count(), 0);
}

TEST_F(CacheFileTest, RefusesRecordLengthsBeyondTheEnd) {
    cache.Put("abc", 3, 1, 0);
    cache.Put("def", 3, 1, 0);
    std::string bytes = scratch.Read("queue.cache");
    bytes[36 + 12] = 0x7f;  // the first record claims far more bytes than there are
    scratch.Write("queue.cache", bytes);
    TextString data;
    int32_t time = 0;
    int32_t second = 0;
    EXPECT_EQ(Message([&] { cache.ReadFirst(data, time, second); }),
              "Cannot read first record header");
    EXPECT_EQ(Message([&] { cache.Accept(); }), "Cannot read first record header");
    EXPECT_EQ(scratch.Read("queue.cache"), bytes);
    bytes[24] = 100;  // an end offset beyond the file
    scratch.Write("queue.cache", bytes);
    EXPECT_EQ(Message([&] { cache.Count(); }), "File does not have cache file format");
}

// A header or record that does not add up is refused by every operation before it changes the
// file: a first offset other than the header's end, an end offset within the header (of an
// empty queue, so that a put would write over it) or far below it, a count
// below zero or beyond what the records' bytes can hold, a record of a negative length or
// without its tag.
TEST_F(CacheFileTest, RefusesHeadersAndRecordsThatDoNotAddUp) {
    cache.Put("abc", 3, 1, 0);
    cache.Put("def", 3, 1, 0);
    const std::string good = scratch.Read("queue.cache");
    ASSERT_EQ(good.size(), 74u);
    const struct {
        size_t at;
        std::string bytes;
        const char* message;
    } damages[] = {
        {20, Bytes({37}), "File does not have cache file format"},
        {24, Bytes({35, 0, 0, 0, 0}), "File does not have cache file format"},
        {24, Bytes({0, 0, 0, 0x80}), "File does not have cache file format"},
        {28, Bytes({0xff, 0xff, 0xff, 0xff}), "File does not have cache file format"},
        {28, Bytes({3}), "File does not have cache file format"},
        {36 + 12, Bytes({0xff, 0xff, 0xff, 0xff}), "Cannot read first record header"},
        {36 + 2, "X", "Cannot read first record header"},
    };
    for (const auto& damage : damages) {
        std::string bytes = good;
        bytes.replace(damage.at, damage.bytes.size(), damage.bytes);
        scratch.Write("queue.cache", bytes);
        TextString data;
        int32_t time = 0;
        int32_t second = 0;
        EXPECT_EQ(Message([&] { cache.ReadFirst(data, time, second); }), damage.message)
            << damage.at;
        EXPECT_EQ(Message([&] { cache.Accept(); }), damage.message) << damage.at;
        EXPECT_EQ(Message([&] { cache.RemoveMatching("*"); }), damage.message) << damage.at;
        EXPECT_EQ(scratch.Read("queue.cache"), bytes) << damage.at;
    }
}

// Runs the body in a child process; returns its process id.
pid_t StartChild(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    return child;
}

bool EndedWell(pid_t child) {
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(CacheFileTest, HandsRecordsBetweenProcessesWithoutLoss) {
    constexpr int kPerProducer = 150;
    auto producer = [this](const char* name) {
        return [this, name] {
            CacheFile own{TextString(path.c_str())};
            for (int n = 0; n < kPerProducer; ++n) {
                const std::string record = std::string(name) + std::to_string(n);
                own.Put(record.data(), static_cast<int32_t>(record.size()), n + 1, 0);
            }
        };
    };
    const pid_t first = StartChild(producer("a"));
    const pid_t second = StartChild(producer("b"));
    // This process consumes while both produce; every record arrives exactly once, and each
    // producer's records arrive in the order they were put.
    std::set<std::string> received;
    int lastA = -1;
    int lastB = -1;
    bool ordered = true;
    TextString data;
    int32_t time = 0;
    int32_t secondNumber = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received.size() < 2 * kPerProducer && std::chrono::steady_clock::now() < deadline) {
        if (!cache.ReadFirst(data, time, secondNumber)) {
            continue;
        }
        const std::string record = data.GetText();
        int& last = record[0] == 'a' ? lastA : lastB;
        const int number = std::stoi(record.substr(1));
        ordered = ordered && number == last + 1;
        last = number;
        received.insert(record);
        cache.Accept();
    }
    EXPECT_TRUE(EndedWell(first));
    EXPECT_TRUE(EndedWell(second));
    EXPECT_TRUE(ordered);
    EXPECT_EQ(received.size(), 2u * kPerProducer);
    EXPECT_EQ(cache.Count(), 0);
}

}  // namespace

TEST(CacheFileMissingFolder, AFileThatCannotBeMadeFailsItsOpen) {
    TempDirectory scratch;
    CacheFile lost(TextString(scratch.Path("no-such-folder/queue.cache").c_str()));
    EXPECT_EQ(Message([&] { lost.Count(); }), "Cannot open file");
}

TEST(CacheFileFull, AFullDiskFailsTheFirstHeaderInsteadOfMakingAnEmptyQueue) {
    CacheFile full(TextString("/dev/full"));
    EXPECT_EQ(Message([&] { full.Count(); }), "Cannot write header to file");
}
