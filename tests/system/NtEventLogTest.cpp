#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/MultiTaskingBase.h"
#include "language/TestLanguage.h"
#include "platform/SystemError.h"
#include "platform/eventlog/EventLogChange.h"
#include "platform/eventlog/EventLogStore.h"
#include "platform/registry/RegistryKey.h"

#include "support/TempDirectory.h"
#include "system/EventMessageCatalog.h"
#include "system/NtEventLog.h"
#include "system/statements/EventLogStatements.h"

namespace {

// Every test works on a registry, and so on event logs, of its own.
class NtEventLogTest : public ::testing::Test {
protected:
    NtEventLogTest() { setenv("FRELK_REGISTRY", (directory.Root() + "/registry").c_str(), 1); }
    ~NtEventLogTest() override { unsetenv("FRELK_REGISTRY"); }

    void WriteEntry(const char* source, const char* text) {
        EventLogRecord entry;
        entry.sourceName = TextString(source);
        entry.eventType = 4;
        entry.eventId = 7;
        entry.AddString(TextString(text));
        log.Write(entry);
    }

    TempDirectory directory;
    NtEventLog log;
};

TEST_F(NtEventLogTest, SourceFilterIsCaseSensitiveAndSkippedRecordsAreCounted) {
    WriteEntry("Alpha", "a1");
    WriteEntry("alpha", "skipped");
    WriteEntry("Alpha", "a2");
    log.SetLogName(TextString("Application"));
    log.SetSource(TextString("Alpha"));
    log.Open(true);
    EventLogRecord record;
    ASSERT_TRUE(log.Read(record));
    EXPECT_EQ(std::string(record.strings.at(0).GetText()), "a1");
    EXPECT_EQ(record.sequenceNumber, 1u);
    ASSERT_TRUE(log.Read(record));
    EXPECT_EQ(std::string(record.strings.at(0).GetText()), "a2");
    EXPECT_EQ(record.sequenceNumber, 3u);
    EXPECT_FALSE(log.Read(record));
    EXPECT_FALSE(log.Read(record));
}

// Opening the log again starts a new reading: backwards after forwards gives the newest record
// first, counted from one.
TEST_F(NtEventLogTest, OpeningAgainReadsAfresh) {
    WriteEntry("Frelk", "first");
    WriteEntry("Frelk", "last");
    log.SetLogName(TextString("Application"));
    log.Open(true);
    EventLogRecord record;
    ASSERT_TRUE(log.Read(record));
    EXPECT_EQ(std::string(record.strings.at(0).GetText()), "first");
    log.Open(false);
    ASSERT_TRUE(log.Read(record));
    EXPECT_EQ(std::string(record.strings.at(0).GetText()), "last");
    EXPECT_EQ(record.sequenceNumber, 1u);
}

TEST_F(NtEventLogTest, ReadingGoesOnAcrossBlocks) {
    const int count = static_cast<int>(NtEventLog::kBlockRecords) * 2 + 3;
    for (int i = 1; i <= count; ++i) {
        WriteEntry("Frelk", std::to_string(i).c_str());
    }
    log.SetLogName(TextString("application"));
    log.Open(false);
    EventLogRecord record;
    int expected = count;
    while (log.Read(record)) {
        ASSERT_EQ(std::string(record.strings.at(0).GetText()), std::to_string(expected));
        --expected;
    }
    EXPECT_EQ(expected, 0);
}

// Each record read carries its own data bytes, zero bytes included, and none when it has none;
// so does the record once the log is read to its end, when it is empty as a whole.
TEST_F(NtEventLogTest, RecordsReadBackTheirOwnDataBytes) {
    WriteEntry("Frelk", "no data");
    EventLogRecord entry;
    entry.sourceName = TextString("Frelk");
    const char bytes[] = {'a', '\0', 'b'};
    entry.rawData.AssignBytes(bytes, sizeof bytes);
    log.Write(entry);
    log.SetLogName(TextString("Application"));
    log.Open(true);
    EventLogRecord record;
    record.rawData = TextString("stale");
    ASSERT_TRUE(log.Read(record));
    EXPECT_EQ(record.rawData.GetLength(), 0);
    ASSERT_TRUE(log.Read(record));
    EXPECT_EQ(std::string(record.rawData.GetText(), record.rawData.GetLength()),
              std::string(bytes, sizeof bytes));
    const std::string computer = record.computerName.GetText();
    EXPECT_FALSE(log.Read(record));
    EXPECT_EQ(record.rawData.GetLength(), 0);
    EXPECT_FALSE(computer.empty());
    const std::string texts = std::string(record.sourceName.GetText()) + "|" +
                              record.logName.GetText() + "|" + record.computerName.GetText() + "|" +
                              record.GetMessageText().GetText();
    EXPECT_EQ(texts, "|||");
    EXPECT_EQ(record.sequenceNumber, 0u);
}

// A record read back carries the local time, to the second, at which it was written.
TEST_F(NtEventLogTest, RecordsReadBackTheLocalTimeOfTheirWriting) {
    const time_t before = std::time(nullptr);
    WriteEntry("Frelk", "timed");
    const time_t after = std::time(nullptr);
    log.SetLogName(TextString("Application"));
    log.Open(true);
    EventLogRecord record;
    ASSERT_TRUE(log.Read(record));
    const EventLogTime& time = record.timeGenerated;
    tm local{};
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    local.tm_isdst = -1;
    const time_t written = std::mktime(&local);
    EXPECT_GE(written, before);
    EXPECT_LE(written, after);
    EXPECT_EQ(time.dayOfWeek, local.tm_wday);
}

// A source's message file may lie under %SystemRoot% (in any case): the directory that the
// environment's SYSTEMROOT names, when it names one of at most 260 bytes. Without the file the
// message is the inserts.
TEST_F(NtEventLogTest, MessageFilesUnderTheSystemRootAreFound) {
    const std::string root = directory.Root() + "/system";
    // Directories whose paths are 260 and 261 bytes long.
    const std::string longest = directory.Root() + "/" +
                                std::string(259 - directory.Root().size() - 100, 'r') + "/" +
                                std::string(99, 'r');
    const std::string tooLong = longest + "r";
    for (const std::string& path : {root, longest, tooLong}) {
        std::filesystem::create_directories(path);
        std::ofstream(path + "/messages.txt") << "7 %1 found\n";
    }
    ASSERT_EQ(longest.size(), 260u);
    platform::EventLogStore::RegisterSource("Application", "Rooted", "%SystemRoot%/messages.txt");
    WriteEntry("Rooted", "template");
    log.SetLogName(TextString("Application"));
    log.Open(true);
    EventLogRecord record;
    ASSERT_TRUE(log.Read(record));
    const struct {
        const char* root;
        const char* message;
    } cases[] = {{root.c_str(), "template found"},
                 {longest.c_str(), "template found"},
                 {tooLong.c_str(), "template"},
                 {nullptr, "template"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root != nullptr ? c.root : "unset");
        if (c.root != nullptr) {
            setenv("SYSTEMROOT", c.root, 1);
        } else {
            unsetenv("SYSTEMROOT");
        }
        EventLogRecord copy = record;
        const std::string message = copy.GetMessageText().GetText();
        unsetenv("SYSTEMROOT");
        EXPECT_EQ(message, c.message);
    }
}

// The first "%" of a message that digits follow, with all the digits, becomes the system's text
// for that number, or the number in decimal when the system has none; later ones stay. Tabs and
// line breaks become blanks.
TEST_F(NtEventLogTest, TheFirstNumberedReferenceOfAMessageTakesTheSystemsText) {
    const std::string file = directory.Write("references.txt",
                                             "1 a %%0000001117 b %%2\n"
                                             "2 %%00\n"
                                             "3 %%99999999999 x\n"
                                             "4 %%123456%t%%2\n"
                                             "5 100%% of %%\n"
                                             "6 %1%n%%2\n");
    platform::EventLogStore::RegisterSource("Application", "References", file);
    const struct {
        uint32_t id;
        const char* message;
    } cases[] = {
        {1, "a The request could not be performed because of an I/O device error. b %2"},
        {2, "The operation completed successfully."},
        {3, "99999999999 x"},
        {4, "123456 %2"},
        {5, "100% of %"},
        {6, "x The system cannot find the file specified."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EventLogRecord record;
        record.logName = TextString("Application");
        record.sourceName = TextString("References");
        record.eventId = c.id;
        record.AddString(TextString("x"));
        EXPECT_STREQ(record.GetMessageText().GetText(), c.message);
    }
}

TEST_F(NtEventLogTest, MissingInsertsGiveEmptyTexts) {
    const std::vector<TextString> strings{TextString("App"), TextString("hi")};
    EXPECT_STREQ(EventMessageCatalog::Format("%1 says %2", strings).GetText(), "App says hi");
    EXPECT_STREQ(EventMessageCatalog::Format("%1 [%26] [%99] %3%%", strings).GetText(),
                 "App [] [] %");
    EXPECT_STREQ(EventMessageCatalog::Format("%2 at 100%", strings).GetText(), "hi at 100%");
    EXPECT_STREQ(EventMessageCatalog::Format("a%nb%tc%rd%x", strings).GetText(), "a\nb\tc\rdx");
}

// A catalog written with CR LF line ends gives its templates without the carriage return; an
// ID is a whole decimal or hexadecimal number.
TEST_F(NtEventLogTest, CatalogLinesEndWithOrWithoutCarriageReturn) {
    const std::string file = directory.Write("catalog.txt",
                                             "; comment\r\n\r\n#7 hash comment\n7a not seven\r\n7 "
                                             "%1 found\r\n0x10\tlast %2\n0X11 upper\n");
    const struct {
        uint32_t id;
        const char* text;
    } cases[] = {{7, "%1 found"}, {16, "last %2"}, {17, "upper"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string text;
        ASSERT_TRUE(EventMessageCatalog::FindTemplate(file, c.id, text));
        EXPECT_EQ(text, c.text);
    }
    std::string text;
    EXPECT_FALSE(EventMessageCatalog::FindTemplate(file, 8, text));
}

// A catalog is read up to a megabyte: a line that starts in its last byte is read, a line that
// starts after it is not.
TEST_F(NtEventLogTest, CatalogsAreReadUpToTheirSizeLimit) {
    constexpr size_t kLimit = 1024 * 1024;
    const auto fillerOf = [](size_t bytes) { return ";" + std::string(bytes - 2, 'c') + "\n"; };
    std::string text;
    const std::string lastByte = directory.Write("last.txt", fillerOf(kLimit - 1) + "7 early\n");
    ASSERT_TRUE(EventMessageCatalog::FindTemplate(lastByte, 7, text));
    EXPECT_EQ(text, "early");
    const std::string beyond = directory.Write("beyond.txt", fillerOf(kLimit) + "8 late\n");
    EXPECT_FALSE(EventMessageCatalog::FindTemplate(beyond, 8, text));
}

TEST_F(NtEventLogTest, WaitForChangeWakesOnWriteAndEndsOnStop) {
    log.SetLogName(TextString("Application"));
    auto waited = std::async(std::launch::async, [this] { return log.WaitForChange(); });
    // Writes until the waiter has seen one: it may not have begun to watch at the first.
    NtEventLog writer;
    while (waited.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        EventLogRecord entry;
        entry.sourceName = TextString("Frelk");
        entry.eventType = 4;
        writer.Write(entry);
    }
    EXPECT_TRUE(waited.get());
    log.StopWaitForChange();
    EXPECT_FALSE(log.WaitForChange());
}

// A new watch of a log is no change of it: the log's other watches see only new records.
TEST_F(NtEventLogTest, AWatchIsSignalledByRecordsNotByOtherWatches) {
    platform::EventLogChange first("Application");
    platform::EventLogChange second("application");
    platform::EventLogChange third("Application");
    EXPECT_FALSE(first.Claim());
    EXPECT_FALSE(second.Claim());
    WriteEntry("Frelk", "new");
    EXPECT_TRUE(first.Claim());
    EXPECT_TRUE(second.Claim());
    EXPECT_TRUE(third.Claim());
}

bool AnyWorkTaskRuns() {
    MultiTaskingBase::Lock();
    const bool runs = MultiTaskingBase::GetFirstWorkTask() != nullptr;
    MultiTaskingBase::Unlock();
    return runs;
}

// Waits until every work task has unlinked itself, which each does once its thread is done,
// and forgets them; false when one still runs after the limit.
bool WorkTasksEnd(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (AnyWorkTaskRuns() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool ended = !AnyWorkTaskRuns();
    MultiTaskingBase::Empty();
    return ended;
}

// An environment whose event loop only keeps the last source that joined it and the procedures
// posted to it.
class SourceKeepingEvents final : public NoBackgroundEvents {
public:
    void AddEventSource(BackgroundEventSource& added) override { source = &added; }
    void RemoveEventSource(BackgroundEventSource&) override { source = nullptr; }
    void PostEvent(const TextString& procedure, std::unique_ptr<BackgroundEventData> /*data*/,
                   const TextString& /*text*/, int32_t /*value*/) override {
        std::lock_guard guard(lock);
        posted.emplace_back(procedure.GetText());
        postedChanged.notify_all();
    }

    // The procedures posted so far, once one is or the limit passed.
    std::vector<std::string> AwaitPosted(std::chrono::seconds limit) {
        std::unique_lock guard(lock);
        postedChanged.wait_for(guard, limit, [this] { return !posted.empty(); });
        return posted;
    }

    BackgroundEventSource* source = nullptr;

private:
    std::mutex lock;
    std::condition_variable postedChanged;
    std::vector<std::string> posted;
};

class SourceKeepingEnvironment final : public TestEnvironment {
public:
    BackgroundEvents& GetBackgroundEvents() override { return events; }

    SourceKeepingEvents events;
};

// Statements that go while their waiter waits (a run torn down in its wait) end the waiter
// first, since it waits on the statements' own watches, and leave the run's event loop.
TEST_F(NtEventLogTest, StatementsThatGoInTheirWaitEndTheirWaiter) {
    SourceKeepingEnvironment environment;
    {
        EventLogStatements statements(environment);
        statements.AddWait(TextString("Application"), TextString("P"));
        ASSERT_NE(environment.events.source, nullptr);
        environment.events.source->BeginWait();
        ASSERT_TRUE(AnyWorkTaskRuns());
    }
    EXPECT_EQ(environment.events.source, nullptr);
    EXPECT_TRUE(WorkTasksEnd(std::chrono::seconds(10)));
}

// One waiter watches at most 62 logs besides its two stop events: waits past those are left
// out, and so is a wait on a log that cannot be watched; the others still call their procedures.
TEST_F(NtEventLogTest, WaitsPastTheMostOneWaiterWatchesAreLeftOut) {
    SourceKeepingEnvironment environment;
    {
        EventLogStatements statements(environment);
        statements.AddWait(TextString("a\\b"), TextString("UNWATCHED"));
        for (int wait = 1; wait <= 63; ++wait) {
            statements.AddWait(TextString("Application"),
                               TextString(("P" + std::to_string(wait)).c_str()));
        }
        environment.events.source->BeginWait();
        WriteEntry("Frelk", "new");
        const std::vector<std::string> posted =
            environment.events.AwaitPosted(std::chrono::seconds(20));
        EXPECT_EQ(posted.size(), 1u);
        EXPECT_EQ(std::count(posted.begin(), posted.end(), "P63"), 0);
        EXPECT_EQ(std::count(posted.begin(), posted.end(), "UNWATCHED"), 0);
        environment.events.source->EndWait();
    }
    EXPECT_TRUE(WorkTasksEnd(std::chrono::seconds(10)));
}

// A log's name becomes the name of its files: one that would lead out of the store's directory
// (a registry key may be named so) has none, and neither opening nor watching it makes any.
TEST_F(NtEventLogTest, LogNamesThatLeadOutOfTheDirectoryAreRefused) {
    for (const std::string name : {"../../escape", "..", "x/../../../escape"}) {
        SCOPED_TRACE(name);
        bool created = false;
        platform::RegistryKey::Create(
            platform::RegistryHive::kLocalMachine,
            std::string(platform::EventLogStore::kEventLogKey) + "\\" + name, {}, created);
        NtEventLog opened;
        opened.SetLogName(TextString(name.c_str()));
        EXPECT_THROW(opened.Open(true), NtEventLogException);
        EXPECT_THROW(platform::EventLogChange change(name), platform::SystemError);
    }
    for (const std::string& name : {std::string("a\\b"), std::string("a\0b", 3)}) {
        EXPECT_THROW(platform::EventLogChange change(name), platform::SystemError);
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory.Root())) {
        if (entry.path().filename().string().find("escape") != std::string::npos) {
            files.push_back(entry.path());
        }
    }
    EXPECT_TRUE(files.empty()) << files.front();
}

TEST_F(NtEventLogTest, ReadWithoutOpenThrows) {
    EventLogRecord record;
    try {
        log.Read(record);
        FAIL() << "no exception";
    } catch (const NtEventLogException& failure) {
        EXPECT_STREQ(failure.GetMessage().GetText(), "Event Log not opened for reading");
    }
}

}  // namespace
