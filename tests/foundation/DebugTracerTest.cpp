/*
 * Checks a tracer that keeps records in a ring buffer in memory and writes them to a text file on
 * request. A test activates a tracer with a size in KB and a category mask, stores records, calls
 * Dump and then reads the file back line by line, taking the header apart with one regular
 * expression. Sequence numbers in the headers show which records survived, in which order and
 * whether one was dumped twice. The later tests dump while threads write, while a writer is halted
 * by a signal, and from two processes into one file.
 */
#include "foundation/DebugTracer.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDirectory.h"

namespace {

// "time sequence mask line source kind name " before the record's data.
const std::regex kHeader(
    R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d +(\d+) ([0-9A-F]{8}) +(-?\d+) (.{30}) ([DT]) (.{30}) )");

class DebugTracerTest : public ::testing::Test {
protected:
    std::vector<std::string> TraceLines() const { return ReadFileLines(traceFile); }

    // Passes false for the binary flag, which gives a record of kind T, and the length separately,
    // since the data needs no terminating null.
    static void WriteTextRecord(DebugTracer& tracer, const std::string& text) {
        tracer.WriteTrace(1, "Test", false, text.data(), static_cast<int32_t>(text.size()),
                          "Test.cpp", 1);
    }

    // The sequence numbers of the records in the trace file, in file order.
    std::vector<int> DumpedSequence() const {
        // Lines without a header, such as the printable line below a hex dump, are left out.
        std::vector<int> sequence;
        for (const std::string& line : TraceLines()) {
            std::smatch match;
            if (std::regex_search(line, match, kHeader)) {
                sequence.push_back(std::stoi(match[1]));
            }
        }
        return sequence;
    }

    TempDirectory directory;
    // Has to be declared after directory, from which it is initialised.
    const std::string traceFile = directory.Path("trace.txt");
};

// The text may have at most 30 characters: the subtraction is unsigned, so a longer one would ask
// for a huge string.
std::string Pad30(const std::string& text) {
    return text + std::string(30 - text.size(), ' ');
}

TEST_F(DebugTracerTest, StaysOffWithoutMaskOrSize) {
    struct Case {
        int32_t sizeKb;
        uint32_t mask;
        bool active;
    };
    // Activity follows the mask alone: sizes 0 and -1 give no buffer, yet IsTraceActive answers
    // true for them, and one shared bit is enough for that. Writing and dumping must then do
    // nothing, and not even create an empty file.
    for (const Case& c : {Case{64, 0, false}, Case{0, 0xFFFFFFFF, true}, Case{-1, 1, true}}) {
        DebugTracer tracer;
        tracer.Activate(c.sizeKb, c.mask);
        EXPECT_EQ(tracer.IsTraceActive(0xFFFFFFFF), c.active);
        WriteTextRecord(tracer, "x");
        tracer.Dump(traceFile.c_str(), false);
        EXPECT_FALSE(std::filesystem::exists(traceFile)) << "no buffer, so no dump";
    }
}

TEST_F(DebugTracerTest, TextRecordIsWrittenOnlyWhenItsBitIsSet) {
    DebugTracer tracer;
    tracer.Activate(64, DebugTracer::kTimers);
    // The mask holds kTimers, so the guard lets one of the two rounds through and one line is
    // expected.
    for (uint32_t category : {DebugTracer::kExecutor, DebugTracer::kTimers}) {
        if (tracer.IsTraceActive(category)) {
            // The source name loses its directories, also with backslashes, so the line shows
            // "Timer".
            tracer.WriteText(category, "InternalTimer", "D:\\x\\y\\Timer", 17,
                             "GetWeekdayOfTime(%ld) start", 5L);
        }
    }
    tracer.Dump(traceFile.c_str(), false);

    std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 1u);
    char ids[32];
    // Process and thread number are padded to six digits each, as they stand in front of the text.
    std::snprintf(ids, sizeof ids, "%06d/%06d", static_cast<int>(getpid()),
                  static_cast<int>(gettid()));
    std::string expectedTail = "        1 00000002     17 " + Pad30("Timer") + " T " +
                               Pad30("InternalTimer") + " " + ids + " GetWeekdayOfTime(5) start";
    // Checked before the calls below, because substr throws if its start lies beyond the end of
    // the line.
    ASSERT_GE(lines[0].size(), 19u);
    EXPECT_TRUE(
        std::regex_match(lines[0].substr(0, 19), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    EXPECT_EQ(lines[0].substr(19), expectedTail);
}

// Counts how often a trace argument was evaluated, which the dumped text alone could not show for
// a trace point that is off.
int formattedArguments = 0;

int CountedArgument() {
    return ++formattedArguments;
}

TEST_F(DebugTracerTest, TracePointOfTheProcessFormatsOnlyWhenActive) {
    DebugTracer& tracer = DebugTracer::Process();
    tracer.Activate(64, DebugTracer::kNetwork);
    // kOdbc is not in the mask, so the macro must skip even the evaluation of its arguments and
    // the counter stays 0.
    FRELK_TRACE(DebugTracer::kOdbc, "Off", "value %d", CountedArgument());
    EXPECT_EQ(formattedArguments, 0);
    FRELK_TRACE(DebugTracer::kNetwork, "On", "value %d", CountedArgument());
    EXPECT_EQ(formattedArguments, 1);
    tracer.Dump(traceFile.c_str(), false);

    std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" T " + Pad30("On") + " "), std::string::npos);
    EXPECT_NE(lines[0].find(Pad30("DebugTracerTest.cpp")), std::string::npos);
    EXPECT_TRUE(lines[0].ends_with(" value 1"));
    // The tracer of the process outlives this test, so its mask is cleared for whatever runs later
    // in the same process.
    tracer.Activate(64, 0);
}

TEST_F(DebugTracerTest, BinaryRecordDumpsHexAndPrintableLines) {
    DebugTracer tracer;
    tracer.Activate(64, 0xFFFFFFFF);
    const uint8_t bytes[] = {0x41, 0x00, 0x42};
    tracer.WriteTrace(2, "time_data", true, bytes, 3, "LanguageEnv", 9);
    tracer.Dump(traceFile.c_str(), false);

    std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 2u);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(lines[0], match, kHeader));
    EXPECT_EQ(match[5], "D");
    size_t headerLength = static_cast<size_t>(match.length(0));
    EXPECT_EQ(lines[0].substr(headerLength), "410042");
    // The second line is indented by the width of the header and gives each byte two columns, so a
    // character stands below its hex pair: 41 00 42 becomes "A . B ", with a dot for the
    // unprintable zero byte.
    EXPECT_EQ(lines[1], std::string(headerLength, ' ') + "A . B ");
}

TEST_F(DebugTracerTest, LimitsLengthsAndNames) {
    DebugTracer tracer;
    tracer.Activate(64, 0xFFFFFFFF);
    std::string big(5000, 'x');
    // Data is cut to 4096 bytes, and the negative length of the next record counts as empty data,
    // leaving a line that ends with its header.
    tracer.WriteTrace(1, "N", false, big.data(), 5000, "/src/a/Long.cpp", 1);
    tracer.WriteTrace(1, "N", false, big.data(), -3, "Plain", 2);
    // Of the 40 letters 29 are kept, so the 30-column field still ends with a blank.
    std::string longName(40, 'n');
    tracer.WriteTrace(1, longName.c_str(), false, "t", 1, "C:\\dir\\Win.cpp", 3);
    tracer.Dump(traceFile.c_str(), false);

    std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 3u);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(lines[0], match, kHeader));
    EXPECT_EQ(match[4], Pad30("Long.cpp"));
    EXPECT_EQ(lines[0].size() - static_cast<size_t>(match.length(0)), 4096u);
    ASSERT_TRUE(std::regex_search(lines[1], match, kHeader));
    EXPECT_EQ(lines[1].size(), static_cast<size_t>(match.length(0)));
    ASSERT_TRUE(std::regex_search(lines[2], match, kHeader));
    EXPECT_EQ(match[4], Pad30("Win.cpp"));
    EXPECT_EQ(match[6], Pad30(std::string(29, 'n')));
}

TEST_F(DebugTracerTest, EachDumpWritesOnlyNewRecords) {
    DebugTracer tracer;
    tracer.Activate(64, 0xFFFFFFFF);
    WriteTextRecord(tracer, "one");
    WriteTextRecord(tracer, "two");
    tracer.Dump(traceFile.c_str(), false);
    WriteTextRecord(tracer, "three");
    // The second dump appends just record 3, since 1 and 2 were already written by the first. The
    // numbering goes on across dumps.
    tracer.Dump(traceFile.c_str(), true);
    EXPECT_EQ(DumpedSequence(), (std::vector<int>{1, 2, 3}));

    tracer.Dump(traceFile.c_str(), true);
    EXPECT_EQ(DumpedSequence(), (std::vector<int>{1, 2, 3})) << "nothing new to append";

    WriteTextRecord(tracer, "four");
    tracer.Dump(traceFile.c_str(), false);
    EXPECT_EQ(DumpedSequence(), (std::vector<int>{4})) << "a dump without append replaces";
}

TEST_F(DebugTracerTest, WrappedRingDumpsOnlyCompleteRecords) {
    // With a text of n bytes a record is 86 + n bytes long and is framed in L + 12 bytes.
    struct Case {
        size_t textLength;
        int records;
        std::vector<int> expected;
    };
    // The ring has 1024 bytes. Nine frames of 104 bytes take 936 and a tenth would need 1040, so
    // of 20 records the last nine remain, 12 to 20. With 112 bytes nine frames take 1008 and ten
    // 1120, so of 100 records 92 to 100 remain. The oldest record, partly overwritten, must not
    // appear.
    const Case cases[] = {
        {4, 20, {12, 13, 14, 15, 16, 17, 18, 19, 20}},     // 90 bytes: L 92, 104 per record
        {14, 100, {92, 93, 94, 95, 96, 97, 98, 99, 100}},  // 100 bytes: 112 per record
    };
    for (const Case& c : cases) {
        DebugTracer tracer;
        tracer.Activate(1, 0xFFFFFFFF);
        for (int i = 0; i < c.records; ++i) {
            WriteTextRecord(tracer, std::string(c.textLength, 'r'));
        }
        tracer.Dump(traceFile.c_str(), false);
        EXPECT_EQ(DumpedSequence(), c.expected) << "text length " << c.textLength;
    }
}

TEST_F(DebugTracerTest, ForeignRecordsInTheRingAreSkippedSafely) {
    DebugTracer tracer;
    tracer.Activate(4, 0xFFFFFFFF);
    WriteTextRecord(tracer, "before");
    std::vector<uint8_t> garbage(200, 0xFF);  // kind and data length make no sense
    // These 200 bytes do go into the ring as a frame of proper length. Dump has to recognise the
    // contents as unusable and still find the record that follows.
    tracer.StoreRecord(garbage.data(), 200);
    tracer.StoreRecord(garbage.data(), -1);    // not stored
    tracer.StoreRecord(garbage.data(), 9000);  // longer than any record: not stored
    tracer.StoreRecord(nullptr, 0);
    WriteTextRecord(tracer, "after");
    tracer.Dump(traceFile.c_str(), false);

    std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(" before"));
    EXPECT_TRUE(lines[1].ends_with(" after"));
}

TEST_F(DebugTracerTest, DumpsWhileThreadsWriteGiveWholeRecords) {
    DebugTracer tracer;
    tracer.Activate(16, 0xFFFFFFFF);
    constexpr int kThreads = 4;
    constexpr int kRecordsPerThread = 3000;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // The number t is captured by value, because the loop changes it while the threads already
        // run.
        writers.emplace_back([&tracer, t] {
            // Letter and length both depend on the thread: 10 bytes of a, 47 of b, 84 of c, 121 of
            // d. A record cut short or mixed from two writers therefore breaks the rule checked
            // below.
            std::string text(static_cast<size_t>(10 + 37 * t), static_cast<char>('a' + t));
            for (int i = 0; i < kRecordsPerThread; ++i) {
                WriteTextRecord(tracer, text);
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        tracer.Dump(traceFile.c_str(), true);
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    // Picks up what was written after the last dump of the loop. The 16 KB ring is far too small
    // for 12000 records, so many are overwritten undumped and the test asks for no fixed number.
    tracer.Dump(traceFile.c_str(), true);

    std::set<int> seen;
    for (const std::string& line : TraceLines()) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(line, match, kHeader)) << line;
        EXPECT_TRUE(seen.insert(std::stoi(match[1])).second) << "dumped twice: " << line;
        std::string data = line.substr(static_cast<size_t>(match.length(0)));
        ASSERT_FALSE(data.empty());
        int t = data[0] - 'a';
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(data, std::string(static_cast<size_t>(10 + 37 * t), data[0]));
    }
    EXPECT_FALSE(seen.empty());
}

// A writer halted by a signal at any point of its loop, halfway through a record as often as
// not, while a dump runs: the dump writes no part of the unfinished record. Its records all take
// 128 bytes, so every lap of the 16 KB ring frames them where the lap before did, and their
// letters go round three, so a record and the one a lap before it differ.
std::atomic<bool> writerHalted{false};
std::atomic<bool> writerMayGoOn{false};

// Runs on the writer's thread as a signal handler and holds it wherever the signal struck. It
// resets writerMayGoOn itself on the way out, so that the next halt waits again.
void HaltWriter(int) {
    writerHalted = true;
    while (!writerMayGoOn.load()) {
        sched_yield();
    }
    writerMayGoOn = false;
}

TEST_F(DebugTracerTest, ADumpWritesNoPartOfARecordThatIsStillBeingWritten) {
    // A signal handler may use atomics only if they are lock-free: with a lock inside, it could
    // wait for the very code it interrupted.
    static_assert(std::atomic<bool>::is_always_lock_free);
    struct sigaction halt {};
    halt.sa_handler = HaltWriter;
    struct sigaction before {};
    // Must come before the first pthread_kill, since the default action of SIGUSR1 ends the
    // process.
    ASSERT_EQ(sigaction(SIGUSR1, &halt, &before), 0);
    DebugTracer tracer;
    tracer.Activate(16, 0xFFFFFFFF);
    std::atomic<bool> done{false};
    std::atomic<int> written{0};
    // The writer allocates nothing while it may be halted: a halt inside the allocator would
    // hold the dump's allocations.
    const std::string texts[] = {std::string(30, 'a'), std::string(30, 'b'), std::string(30, 'c')};
    std::thread writer([&] {
        for (int i = 0; !done.load(); ++i) {
            // A record takes 86 + 30 bytes and 12 for its frame, which makes 128, so the ring
            // holds 128 frames. As 128 is no multiple of 3, the same frame gets another letter on
            // the next lap, and a mix of old and new bytes shows.
            WriteTextRecord(tracer, texts[i % 3]);
            written = i + 1;
        }
    });
    for (int i = 0; i < 300; ++i) {
        // The writer goes on for a few records, so that it halts somewhere else each time.
        const int goOnUntil = written.load() + 1 + i % 7;
        // At least one more record has to be finished, which the writer can do only after it has
        // left the handler. So writerMayGoOn is already reset when the next signal is sent.
        while (written.load() < goOnUntil) {
            sched_yield();
        }
        // Cleared before the signal is sent, or the wait below would end at once on the flag of
        // the previous halt.
        writerHalted = false;
        pthread_kill(writer.native_handle(), SIGUSR1);
        while (!writerHalted.load()) {
            sched_yield();
        }
        // The writer stands still during the whole dump, so Dump must not wait for it to finish
        // its record: that would never end.
        tracer.Dump(traceFile.c_str(), true);
        writerMayGoOn = true;
    }
    done = true;
    writer.join();
    sigaction(SIGUSR1, &before, nullptr);

    std::set<int> seen;
    for (const std::string& line : TraceLines()) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(line, match, kHeader)) << line;
        EXPECT_TRUE(seen.insert(std::stoi(match[1])).second) << "dumped twice: " << line;
        const std::string data = line.substr(static_cast<size_t>(match.length(0)));
        ASSERT_EQ(data.size(), 30u) << line;
        ASSERT_EQ(data, std::string(30, data[0])) << line;
    }
    // The waits of 1 + i % 7 records add up to 1197 over the 300 rounds, so the limit leaves room
    // for records that were unfinished or overwritten.
    EXPECT_GT(seen.size(), 300u);
}

TEST_F(DebugTracerTest, DumpsOfTwoProcessesDoNotInterleave) {
    constexpr int kRecords = 400;
    auto traceAndDump = [this](const char* name) {
        DebugTracer tracer;
        // Each record takes 386 bytes, rounded up to 388, and 12 for the frame. The 400 records
        // need 160000 bytes and fit into 256 KB, so none is lost and the line count below is
        // exact.
        tracer.Activate(256, 0xFFFFFFFF);
        std::string text(300, name[0]);
        for (int i = 0; i < kRecords; ++i) {
            tracer.WriteTrace(1, name, false, text.data(), 300, "Fork.cpp", i);
        }
        tracer.Dump(traceFile.c_str(), true);
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        traceAndDump("child");
        // Leaves without running destructors or exit handlers, so the child neither cleans up the
        // fixture it shares with the parent nor goes on with the tests.
        _exit(0);
    }
    traceAndDump("parent");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 2u * kRecords);
    int switches = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(lines[i], match, kHeader)) << "line " << i;
        // The data of a line is one repeated letter, c or p, so its first character can be
        // compared with the last one of the line before.
        if (i > 0 &&
            lines[i].substr(static_cast<size_t>(match.length(0)))[0] != lines[i - 1].back()) {
            ++switches;
        }
    }
    // One change of letter means two unbroken blocks. Which process comes first is left open.
    EXPECT_EQ(switches, 1);
}

}  // namespace
