#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/FixedTimeZone.h"
#include "network/FakeLineServer.h"
#include "network/ftp/FtpClient.h"
#include "network/ftp/FtpListParser.h"
#include "network/ftp/FtpReplyText.h"
#include "network_statements/PeerProcess.h"
#include "support/FreeLoopbackPort.h"
#include "support/TempDirectory.h"

namespace {

std::string Text(const TextString& text) {
    return text.GetText();
}

TEST(FtpListParserTest, ReadsUnixAndDosLines) {
    struct Case {
        const char* line;
        const char* name;
        double size;
        int32_t kind;
        int year;  // of the local time, 0: this year or the last
    };
    const Case cases[] = {
        {"-rw-r--r--   1 owner group     1234 Mar  4 05:06 notes.txt", "notes.txt", 1234,
         FtpDirEntry::kFile, 0},
        {"drwxr-xr-x   2 owner group     4096 Mar  4  2001 sub dir", "sub dir", 4096,
         FtpDirEntry::kDirectory, 2001},
        {"-rw-r--r--   1 owner 4294967296 Dec 31  1999 big", "big", 4294967296.0,
         FtpDirEntry::kFile, 1999},
        {"lrwxrwxrwx   1 owner group        7 Jan  1  2020 link -> target", "link", 7,
         FtpDirEntry::kFile, 2020},
        {"03-04-01  05:06PM       <DIR>          Old Stuff", "Old Stuff", 0,
         FtpDirEntry::kDirectory, 2001},
        {"12-31-1999  11:59AM            98765 report.doc\r", "report.doc", 98765,
         FtpDirEntry::kFile, 1999},
        {"-rw-r--r-- 1 o g 18446744073709551615 Mar  4 23:59 huge", "huge", 18446744073709551615.0,
         FtpDirEntry::kFile, 0},
        {"-rw-r--r-- 1 o g 1 Jan  1  1900 first", "first", 1, FtpDirEntry::kFile, 1900},
        {"-rw-r--r-- 1 o g 5 MAR  4  2001 upper\r\n", "upper", 5, FtpDirEntry::kFile, 2001},
        {"-rw-r--r-- 1 o g 1 Dec 31  9999 last", "last", 1, FtpDirEntry::kFile, 9999},
        // Two-digit years from 70 on are of the 1900s, those below of the 2000s.
        {"12-31-70  11:59PM  1 seventy", "seventy", 1, FtpDirEntry::kFile, 1970},
        {"01-01-69  12:00AM  1 sixty-nine", "sixty-nine", 1, FtpDirEntry::kFile, 2069},
    };
    for (const Case& c : cases) {
        FtpDirEntry entry;
        ASSERT_TRUE(FtpListParser::Parse(c.line, std::time(nullptr), entry)) << c.line;
        EXPECT_EQ(Text(entry.name), c.name) << c.line;
        EXPECT_EQ(entry.size, c.size) << c.line;
        EXPECT_EQ(entry.kind, c.kind) << c.line;
        ASSERT_NE(entry.written, -1) << c.line;
        EXPECT_EQ(entry.created, entry.written) << c.line;
        const std::time_t written = static_cast<std::time_t>(entry.written);
        std::tm fields{};
        localtime_r(&written, &fields);
        if (c.year != 0) {
            EXPECT_EQ(fields.tm_year + 1900, c.year) << c.line;
        }
    }
}

TEST(FtpListParserTest, DosTimesAndRecentUnixDatesReadAsWallClock) {
    // A zone with summer time: a listed time of summer is that hour on the clock, too.
    const FixedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    FtpDirEntry entry;
    std::time_t written = 0;
    std::tm fields{};
    const struct {
        const char* line;
        int month;  // 0 for January
        int day;
        int hour;
        int minute;
    } dosTimes[] = {
        {"03-04-01  12:30AM  5 a", 2, 4, 0, 30},   {"07-15-21  02:05PM  5 a", 6, 15, 14, 5},
        {"01-01-02  01:00am  5 a", 0, 1, 1, 0},    {"11-30-02  11:59pm  5 a", 10, 30, 23, 59},
        {"06-10-02  12:15PM  5 a", 5, 10, 12, 15}, {"06-10-02  17:30  5 a", 5, 10, 17, 30},
        {"06-10-2002  23:59  5 a", 5, 10, 23, 59},
    };
    for (const auto& c : dosTimes) {
        ASSERT_TRUE(FtpListParser::Parse(c.line, 0, entry)) << c.line;
        written = static_cast<std::time_t>(entry.written);
        localtime_r(&written, &fields);
        EXPECT_EQ(fields.tm_mon, c.month) << c.line;
        EXPECT_EQ(fields.tm_mday, c.day) << c.line;
        EXPECT_EQ(fields.tm_hour, c.hour) << c.line;
        EXPECT_EQ(fields.tm_min, c.minute) << c.line;
    }

    // Without a year, a date more than a day ahead of now lies in the year before.
    std::tm now{};
    now.tm_year = 2024 - 1900;
    now.tm_mon = 0;
    now.tm_mday = 15;
    now.tm_hour = 12;
    now.tm_isdst = -1;
    const int64_t noon = std::mktime(&now);
    ASSERT_TRUE(FtpListParser::Parse("-rw-r--r-- 1 o g 1 Dec 24 10:00 x", noon, entry));
    written = static_cast<std::time_t>(entry.written);
    localtime_r(&written, &fields);
    EXPECT_EQ(fields.tm_year + 1900, 2023);
    EXPECT_EQ(fields.tm_hour, 10);
    ASSERT_TRUE(FtpListParser::Parse("-rw-r--r-- 1 o g 1 Jan 15 13:00 x", noon, entry));
    written = static_cast<std::time_t>(entry.written);
    localtime_r(&written, &fields);
    EXPECT_EQ(fields.tm_year + 1900, 2024);
    // The day counts to the second: exactly a day ahead stays, a second more is the year before.
    const int64_t secondBeforeNoon = noon - 1;
    for (const auto& [seenAt, year] : {std::pair{noon, 2024}, std::pair{secondBeforeNoon, 2023}}) {
        ASSERT_TRUE(FtpListParser::Parse("-rw-r--r-- 1 o g 1 Jan 16 12:00 x", seenAt, entry));
        written = static_cast<std::time_t>(entry.written);
        localtime_r(&written, &fields);
        EXPECT_EQ(fields.tm_year + 1900, year) << seenAt;
    }
}

TEST(FtpListParserTest, RefusesOtherLines) {
    const char* lines[] = {
        "",
        "total 8",
        "-rw-r--r--   1 owner group     1234 Foo  4 05:06 x",
        "-rw-r--r--   1 owner group     12x4 Mar  4 05:06 x",
        "-rw-r--r--   1 owner group     1234 Mar 32 05:06 x",
        "-rw-r--r--   1 owner group     1234 Mar  4 25:06 x",
        "-rw-r--r--   1 owner group     1234 Mar  4 05:06",
        "-rw-r--r--   1 owner group 99999999999999999999999 Mar  4 05:06 x",
        "-rw-r--r--   1 owner group 18446744073709551616 Mar  4 05:06 x",
        "-rw-r--r--   1 owner group     1234 Mar  0 05:06 x",
        "-rw-r--r--   1 owner group     1234 Mar  4 24:00 x",
        "-rw-r--r--   1 owner group     1234 Mar  4 05:60 x",
        "-rw-r--r--   1 owner group     1234 Mar  4 12 x",
        "-rw-r--r--   1 owner group     1234 Mar  4 1899 x",
        "-rw-r--r--   1 owner group     1234 Mar  4 10000 x",
        "-rw-r--   1 owner group     1234 Mar  4 05:06 x",
        "xrw-r--r--   1 owner group     1234 Mar  4 05:06 x",
        "13-04-01  05:06PM  1 x",
        "00-04-01  05:06PM  1 x",
        "03-00-01  05:06PM  1 x",
        "03-32-01  05:06PM  1 x",
        "03-04-201  05:06PM  1 x",
        "03.04-01  05:06PM  1 x",
        "03-04.01  05:06PM  1 x",
        "03-04-01  13:06PM  1 x",
        "03-04-01  00:30AM  1 x",
        "03-04-01  05:06PM  1x2 x",
        "03-04-01  05:06PM  <DIR>",
        "03/04/01  05:06PM  1 x",
    };
    for (const char* line : lines) {
        FtpDirEntry entry;
        EXPECT_FALSE(FtpListParser::Parse(line, 0, entry)) << line;
    }
}

TEST(FtpReplyTextTest, PassivePortAndQuotedDirectory) {
    // The first address number with one, two and three digits.
    const std::pair<const char*, unsigned> accepted[] = {
        {"227 Entering Passive Mode (8,8,8,8,195,80)", 50000},
        {"227 =10,0,0,2,255,255", 65535},
        {"227 Entering Passive Mode (127,0,0,1,4,1).", 1025},
    };
    unsigned port = 0;
    for (const auto& [line, expected] : accepted) {
        port = 0;
        EXPECT_TRUE(FtpReplyText::ReadPassivePort(line, port)) << line;
        EXPECT_EQ(port, expected) << line;
    }
    for (const char* bad :
         {"227", "227 (127,0,0,1,4)", "227 (127,0,0,1,256,1)", "227 (1,2,3,4,0,0)",
          "227 no numbers", "227 (127,0,0,1,4,)", "227 (127,0,0,1,4294967297,1)"}) {
        EXPECT_FALSE(FtpReplyText::ReadPassivePort(bad, port)) << bad;
    }
    TextString directory;
    EXPECT_TRUE(FtpReplyText::ReadQuotedDirectory(R"(257 "/a ""b""/c" is current)", directory));
    EXPECT_EQ(Text(directory), "/a \"b\"/c");
    EXPECT_FALSE(FtpReplyText::ReadQuotedDirectory("257 \"/open", directory));
    EXPECT_FALSE(FtpReplyText::ReadQuotedDirectory("257 none", directory));
}

TEST(FtpClientTest, EveryOperationNeedsAConnection) {
    FtpClient client(nullptr, -1, nullptr, nullptr, nullptr, nullptr);
    std::vector<FtpDirEntry> entries;
    TextString text;
    const bool results[] = {
        client.ListTree(entries, "", true, true, ""),
        client.GetCurrentDirectory(text),
        client.SetCurrentDirectory("a"),
        client.CreateDirectory("a"),
        client.RemoveDirectory("a", true),
        client.RenameFile("a", "b"),
        client.DeleteFile("a"),
        client.PutFile("a", "b", true),
        client.GetFile("a", "b", true),
        client.OpenWrite("a"),
        client.WriteLine("x"),
        client.OpenRead("a"),
        client.ReadLine(text),
    };
    for (const bool result : results) {
        EXPECT_FALSE(result);
    }
    EXPECT_EQ(Text(client.GetErrorText()), "FTP not connected");
}

TEST(FtpClientTest, ALocalNameThatNamesNoFileIsRefusedBeforeTheTransfer) {
    FtpClient client(nullptr, -1, nullptr, nullptr, nullptr, nullptr);
    for (const char* local : {"", "  "}) {
        EXPECT_FALSE(client.GetFile("a", local, true));
        EXPECT_EQ(Text(client.GetErrorText()), "Cannot write to empty file name");
    }
}

// Plays a server that answers the login and one RETR, STOR or LIST in passive mode: it sends
// the bytes over the data connection, or takes what the client sends (Stored), and gives the
// final reply once the data connection has ended, or at once with its preliminary reply (while
// the data connection still stands), or never. Any other command succeeds.
class FakeTransfer {
public:
    enum class Final { AfterData, AtOnce, Never };

    FakeTransfer(std::function<void(FakeLineServer&)> playData, std::string finalReply,
                 Final final = Final::AfterData)
        : lastPlay(std::move(playData)),
          transfers(OneTransfer(lastPlay)),
          control([this, finalReply, final](FakeLineServer& s) { Play(s, finalReply, final); }) {}
    FakeTransfer(std::string bytes, std::string finalReply)
        : FakeTransfer(std::vector<std::string>{std::move(bytes)}, std::move(finalReply)) {}
    // One transfer after the other sends its bytes; the last bytes are sent again by every
    // further transfer.
    FakeTransfer(const std::vector<std::string>& sent, std::string finalReply)
        : lastPlay(SendingBytes(sent.back())),
          transfers(Sending(sent)),
          control(
              [this, finalReply](FakeLineServer& s) { Play(s, finalReply, Final::AfterData); }) {}
    explicit FakeTransfer(std::string finalReply)
        : FakeTransfer([](FakeLineServer& s) { s.ReadToEnd(); }, std::move(finalReply)) {}

    int Port() const { return control.Port(); }
    // The commands the client sent, once it has disconnected.
    const std::string& Commands() { return control.Received(); }
    // What the client stored, once it has disconnected.
    const std::string& Stored() {
        control.Received();
        return transfers.front()->Received();
    }

private:
    using Transfers = std::vector<std::unique_ptr<FakeLineServer>>;

    static Transfers OneTransfer(std::function<void(FakeLineServer&)> playData) {
        Transfers made;
        made.push_back(std::make_unique<FakeLineServer>(std::move(playData)));
        return made;
    }
    static std::function<void(FakeLineServer&)> SendingBytes(const std::string& bytes) {
        return [bytes](FakeLineServer& s) {
            if (!bytes.empty()) {
                s.Send(bytes);
            }
        };
    }
    static Transfers Sending(const std::vector<std::string>& sent) {
        Transfers made;
        for (const std::string& bytes : sent) {
            made.push_back(std::make_unique<FakeLineServer>(SendingBytes(bytes)));
        }
        return made;
    }
    // A data server takes one connection: a transfer beyond those made gets one of its own.
    FakeLineServer& Data() {
        if (next >= transfers.size()) {
            transfers.push_back(std::make_unique<FakeLineServer>(lastPlay));
        }
        return *transfers[next];
    }

    void Play(FakeLineServer& s, const std::string& finalReply, Final final) {
        std::string line;
        std::string directory = "/";
        s.Send("220 ready\r\n");
        while (s.ReadLine(line)) {
            if (line.rfind("USER", 0) == 0) {
                s.Send("230 in\r\n");
            } else if (line.rfind("TYPE", 0) == 0) {
                s.Send("200 ok\r\n");
            } else if (line == "PWD") {
                s.Send("257 \"" + directory + "\" is the current directory\r\n");
            } else if (line.rfind("CWD ", 0) == 0) {
                const std::string to = line.substr(4);
                directory = to[0] == '/' ? to : directory + (directory == "/" ? "" : "/") + to;
                s.Send("250 ok\r\n");
            } else if (line == "PASV") {
                const int port = Data().Port();
                // The address is one the client must not follow.
                s.Send("227 (10,9,8,7," + std::to_string(port / 256) + "," +
                       std::to_string(port % 256) + ")\r\n");
            } else if (line.rfind("RETR", 0) == 0 || line.rfind("STOR", 0) == 0 ||
                       line.rfind("LIST", 0) == 0) {
                PlayTransfer(s, finalReply, final);
            } else {
                s.Send("250 ok\r\n");
            }
        }
    }
    void PlayTransfer(FakeLineServer& s, const std::string& finalReply, Final final) {
        if (final == Final::AtOnce) {
            s.Send("150 sending\r\n" + finalReply + "\r\n");
            return;
        }
        s.Send("150 sending\r\n");
        if (final == Final::AfterData) {
            Data().Received();
            ++next;
            s.Send(finalReply + "\r\n");
        }
    }

    std::function<void(FakeLineServer&)> lastPlay;
    Transfers transfers;
    size_t next = 0;
    FakeLineServer control;
};

std::vector<std::string> ReadAllLines(FtpClient& client) {
    std::vector<std::string> lines;
    TextString line;
    while (client.ReadLine(line)) {
        lines.push_back(Text(line));
    }
    return lines;
}

TEST(FtpClientTest, ReadLineKeepsBlankLinesWhateverTheLineEnds) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one\r\ntwo\r\n\r\nthree", {"one", "two", "", "three"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\rb\r", {"a", "", "b"}},
        {"x\r\n" + std::string(40000, 'y') + "\r\n\r\nz", {"x", std::string(40000, 'y'), "", "z"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        FakeTransfer server(c.bytes, "226 done");
        FtpClient client("127.0.0.1", server.Port(), "u", "p", nullptr, nullptr);
        ASSERT_TRUE(client.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true))
            << Text(client.GetErrorText());
        ASSERT_TRUE(client.OpenRead("f")) << Text(client.GetErrorText());
        EXPECT_EQ(ReadAllLines(client), c.lines);
        EXPECT_TRUE(client.CloseRead()) << Text(client.GetErrorText());
    }
}

// A listing line may be up to 4096 bytes long, its line end not counted, however the lines are
// cut into reads; a longer line ends the listing.
TEST(FtpClientTest, ListingLinesUpToTheirBoundAreRead) {
    constexpr size_t kLongestLine = 4096;
    const std::string fields = "-rw-r--r-- 1 o g 1 Mar  4 05:06 ";
    const auto entry = [&](size_t length) {
        return fields + std::string(length - fields.size(), 'n');
    };
    // The client reads the listing in blocks of 32000 bytes: blank lines, which list nothing,
    // let the bytes of the line that follows end a block.
    const auto blockEndsAfter = [](size_t bytes) { return std::string(32000 - bytes, '\n'); };
    struct Case {
        std::string listing;
        bool listed;
    };
    const Case cases[] = {
        {entry(kLongestLine) + "\r\n", true},
        {entry(kLongestLine), true},
        {blockEndsAfter(kLongestLine + 1) + entry(kLongestLine) + "\r\n", true},
        {entry(kLongestLine + 1) + "\r\n", false},
        {entry(kLongestLine + 1), false},
        {blockEndsAfter(kLongestLine + 2) + entry(kLongestLine + 1) + "\r\n", false},
        {blockEndsAfter(kLongestLine + 1) + entry(kLongestLine + 1) + "\r\n", false},
    };
    for (const Case& c : cases) {
        FakeTransfer server(c.listing, "226 done");
        FtpClient client("127.0.0.1", server.Port(), "u", "p", nullptr, nullptr);
        ASSERT_TRUE(client.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
        std::vector<FtpDirEntry> entries;
        const bool listed = client.ListTree(entries, "", false, true, "");
        EXPECT_EQ(listed, c.listed) << c.listing.size();
        if (listed) {
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(Text(entries[0].name).size(), kLongestLine - fields.size());
        } else {
            EXPECT_EQ(Text(client.GetErrorText()), "Illegal directory listing from FTP server");
        }
    }
    // A line without end is refused once it is too long: the client stops taking the bytes
    // long before the server has sent more than any socket buffers hold.
    bool sentAll = true;
    FakeTransfer endless(
        [&sentAll](FakeLineServer& s) {
            for (int piece = 0; piece < 16000 && sentAll; ++piece) {
                sentAll = s.Send(std::string(1000, 'x'));
            }
        },
        "426 aborted");
    FtpClient client("127.0.0.1", endless.Port(), "u", "p", nullptr, nullptr);
    ASSERT_TRUE(client.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    std::vector<FtpDirEntry> entries;
    EXPECT_FALSE(client.ListTree(entries, "", false, true, ""));
    EXPECT_EQ(Text(client.GetErrorText()), "Illegal directory listing from FTP server");
    client.Disconnect();
    endless.Stored();
    EXPECT_FALSE(sentAll);
}

TEST(FtpClientTest, AFailedTransferIsNotSuccess) {
    FakeTransfer download("partial\r\n", "451 local error in processing");
    FtpClient reader("127.0.0.1", download.Port(), "u", "p", nullptr, nullptr);
    ASSERT_TRUE(reader.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    ASSERT_TRUE(reader.OpenRead("f"));
    EXPECT_EQ(ReadAllLines(reader), std::vector<std::string>{"partial"});
    EXPECT_FALSE(reader.CloseRead());
    EXPECT_EQ(Text(reader.GetErrorText()), "451 local error in processing");

    FakeTransfer upload("552 exceeded storage allocation");
    FtpClient writer("127.0.0.1", upload.Port(), "u", "p", nullptr, nullptr);
    ASSERT_TRUE(writer.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    ASSERT_TRUE(writer.OpenWrite("f"));
    ASSERT_TRUE(writer.WriteLine("a line"));
    EXPECT_FALSE(writer.CloseWrite());
    EXPECT_EQ(Text(writer.GetErrorText()), "552 exceeded storage allocation");
    writer.Disconnect();
    EXPECT_EQ(upload.Stored(), "a line\r\n");
}

// A local file that cannot be read ends the upload with the system's text; the session reads
// the server's reply on the transfer, so the next command gets its own.
TEST(FtpClientTest, AnUnreadableLocalFileEndsTheUploadAndKeepsTheSession) {
    TempDirectory local;
    FakeTransfer upload("226 done");
    FtpClient writer("127.0.0.1", upload.Port(), "u", "p", nullptr, nullptr);
    writer.SetTimeout(5000);
    ASSERT_TRUE(writer.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    EXPECT_FALSE(writer.PutFile(local.Root().c_str(), "f", true));
    EXPECT_EQ(Text(writer.GetErrorText()), std::strerror(EISDIR));
    TextString directory;
    EXPECT_TRUE(writer.GetCurrentDirectory(directory)) << Text(writer.GetErrorText());
    EXPECT_EQ(Text(directory), "/");
    writer.Disconnect();
    EXPECT_EQ(upload.Stored(), "");
}

// A download takes the local file's place only when the whole transfer succeeded: one the
// server fails at its end, or one that stalls past the timeout, leaves the old file and nothing
// beside it. A download that succeeds keeps the file's mode.
TEST(FtpClientTest, OnlyAWholeDownloadReplacesTheLocalFile) {
    struct Case {
        const char* name;
        std::function<void(FakeLineServer&)> data;
        const char* finalReply;
        int32_t timeoutMs;
        bool succeeds;
    };
    const Case cases[] = {
        {"failed at the end", [](FakeLineServer& s) { s.Send("new partial"); }, "451 local error",
         5000, false},
        {"stalled",
         [](FakeLineServer& s) {
             s.Send("new partial");
             s.ReadToEnd();
         },
         "426 aborted", 300, false},
        {"whole", [](FakeLineServer& s) { s.Send("new contents"); }, "226 done", 5000, true},
    };
    for (const Case& test : cases) {
        TempDirectory local;
        const std::string path = local.Write("kept.bin", "old contents");
        std::filesystem::permissions(path, std::filesystem::perms(0640));
        FakeTransfer download(test.data, test.finalReply);
        FtpClient reader("127.0.0.1", download.Port(), "u", "p", nullptr, nullptr);
        reader.SetTimeout(test.timeoutMs);
        ASSERT_TRUE(reader.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
        EXPECT_EQ(reader.GetFile("f", path.c_str(), true), test.succeeds) << test.name;
        EXPECT_EQ(local.Read("kept.bin"), test.succeeds ? "new contents" : "old contents")
            << test.name;
        EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640))
            << test.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(local.Root()), {}), 1)
            << test.name;
    }
}

// A text transfer turns CR LF on the wire into LF in the local file and back; a CR of its own
// stays as it is, at the end of the file and where a read of the local file ends too.
TEST(FtpClientTest, TextTransfersChangeOnlyTheLineEnds) {
    TempDirectory local;
    FakeTransfer download("a\r\nb\rc\r\n\r\nd\r", "226 done");
    FtpClient reader("127.0.0.1", download.Port(), "u", "p", nullptr, nullptr);
    ASSERT_TRUE(reader.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    ASSERT_TRUE(reader.GetFile("f", local.Path("got.txt").c_str(), false))
        << Text(reader.GetErrorText());
    EXPECT_EQ(local.Read("got.txt"), "a\nb\rc\n\nd\r");

    // The local file is read in blocks of 64 KiB: this CR LF pair spans two of them.
    const std::string firstBlock(65535, 'x');
    const std::string text = firstBlock + "\r\nb\rc\nd";
    FakeTransfer upload("226 done");
    FtpClient writer("127.0.0.1", upload.Port(), "u", "p", nullptr, nullptr);
    ASSERT_TRUE(writer.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    ASSERT_TRUE(writer.PutFile(local.Write("put.txt", text).c_str(), "f", false))
        << Text(writer.GetErrorText());
    writer.Disconnect();
    const std::string& stored = upload.Stored();
    EXPECT_EQ(stored.substr(0, firstBlock.size()), firstBlock);
    EXPECT_EQ(stored.substr(firstBlock.size()), "\r\nb\rc\r\nd");
}

// The entries "." and ".." that some servers list are neither gone down into nor removed, at the
// top of a tree or below it; the tree is listed whole, then removed from its deepest entries up.
TEST(FtpClientTest, DotEntriesAreNeitherEnteredNorRemoved) {
    const std::string dots =
        "drwxr-xr-x 2 o g 0 Jan  1  2020 .\r\n"
        "drwxr-xr-x 2 o g 0 Jan  1  2020 ..\r\n";
    const std::string listing = dots + "-rw-r--r-- 1 o g 1 Jan  1  2020 f\r\n";
    FakeTransfer listed(listing, "226 done");
    FtpClient lister("127.0.0.1", listed.Port(), "u", "p", nullptr, nullptr);
    lister.SetTimeout(5000);
    ASSERT_TRUE(lister.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    std::vector<FtpDirEntry> entries;
    EXPECT_TRUE(lister.ListTree(entries, "", true, true, "")) << Text(lister.GetErrorText());
    EXPECT_EQ(entries.size(), 3u);

    // The parent's listing shows "d" as a directory of its own; then d's listing, with the
    // directory "sub", and sub's; any further listing would be sub's again.
    const std::string parent = "drwxr-xr-x 2 o g 0 Jan  1  2020 d\r\n";
    const std::string top = listing + "drwxr-xr-x 2 o g 0 Jan  1  2020 sub\r\n";
    const std::string sub = dots + "-rw-r--r-- 1 o g 1 Jan  1  2020 g\r\n";
    FakeTransfer removed(std::vector<std::string>{parent, top, sub}, "226 done");
    FtpClient remover("127.0.0.1", removed.Port(), "u", "p", nullptr, nullptr);
    remover.SetTimeout(5000);
    ASSERT_TRUE(remover.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    EXPECT_TRUE(remover.RemoveDirectory("d", true)) << Text(remover.GetErrorText());
    remover.Disconnect();
    EXPECT_EQ(removed.Commands(),
              "USER u\r\nPWD\r\nCWD d\r\nPWD\r\nCWD /\r\nTYPE A\r\nPASV\r\nLIST\r\n"
              "CWD d\r\nPASV\r\nLIST\r\nPWD\r\nCWD /d/sub\r\nPWD\r\nPASV\r\nLIST\r\nCWD /d\r\n"
              "DELE sub/g\r\nRMD sub\r\nDELE f\r\nCWD /\r\nRMD d\r\nQUIT\r\n");
}

// A server that lists a directory inside every directory would lead a tree's removal down
// without end: the listing stops at its bound, and nothing has been removed.
TEST(FtpClientTest, ARemovalOfATreeBeyondTheDepthBoundRemovesNothing) {
    const std::string parent = "drwxr-xr-x 2 o g 0 Jan  1  2020 d\r\n";
    const std::string endless =
        "-rw-r--r-- 1 o g 1 Jan  1  2020 f\r\n"
        "drwxr-xr-x 2 o g 0 Jan  1  2020 d\r\n";
    FakeTransfer server(std::vector<std::string>{parent, endless}, "226 done");
    FtpClient client("127.0.0.1", server.Port(), "u", "p", nullptr, nullptr);
    client.SetTimeout(5000);
    ASSERT_TRUE(client.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    EXPECT_FALSE(client.RemoveDirectory("d", true));
    EXPECT_EQ(Text(client.GetErrorText()), "FTP directory tree deeper than 1024 levels");
    EXPECT_TRUE(client.IsConnected());
    client.Disconnect();
    const std::string& commands = server.Commands();
    EXPECT_EQ(commands.find("DELE"), std::string::npos);
    EXPECT_EQ(commands.find("RMD"), std::string::npos);
    size_t listings = 0;
    for (size_t at = commands.find("LIST\r\n"); at != std::string::npos;
         at = commands.find("LIST\r\n", at + 1)) {
        ++listings;
    }
    // The parent's, then the named directory's and one for each level below it but the last.
    EXPECT_EQ(listings, 1 + FtpClient::kMaxTreeDepth);
}

// A removal of a whole directory looks the named entry up in its parent's listing first: a
// symbolic link there (which the server may keep as named, so that the directory reached looks
// like any other), and an entry that the listing does not show as a directory of its own (the
// DOS form cannot tell a link), are refused before anything is removed.
TEST(FtpClientTest, ARemovalOfAllNamedByALinkOrByAnEntryNoListingTellsIsRefused) {
    struct Case {
        const char* name;
        std::string parentListing;
        const char* parentCommand;  // how the client reaches the parent, "" for the current
        const char* error;
    };
    const char* cannotTell =
        "Cannot remove ALL where the server's listing does not tell a directory from a symbolic "
        "link";
    const Case cases[] = {
        {"sub/up", "lrwxrwxrwx 1 o g 2 Jan  1  2020 up -> ..\r\n", "CWD sub\r\n",
         "Cannot remove a directory named by a symbolic link"},
        {"/up/", "lrwxrwxrwx 1 o g 1 Jan  1  2020 up -> /\r\n", "CWD /\r\n",
         "Cannot remove a directory named by a symbolic link"},
        {"up", "01-01-20  10:00AM       <DIR>          up\r\n", "", cannotTell},
        {"up", "drwxr-xr-x 2 o g 0 Jan  1  2020 other\r\n", "", cannotTell},
        {"up", "-rw-r--r-- 1 o g 0 Jan  1  2020 up\r\n", "", cannotTell},
    };
    for (const Case& c : cases) {
        FakeTransfer server(c.parentListing, "226 done");
        FtpClient client("127.0.0.1", server.Port(), "u", "p", nullptr, nullptr);
        client.SetTimeout(5000);
        ASSERT_TRUE(client.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
        EXPECT_FALSE(client.RemoveDirectory(c.name, true)) << c.name;
        EXPECT_EQ(Text(client.GetErrorText()), std::string(c.error) + ": '" + c.name + "'")
            << c.name;
        client.Disconnect();
        const std::string restore = *c.parentCommand != 0 ? "CWD /\r\n" : "";
        EXPECT_EQ(server.Commands(), std::string("USER u\r\nPWD\r\nCWD ") + c.name +
                                         "\r\nPWD\r\nCWD /\r\n" + c.parentCommand +
                                         "TYPE A\r\nPASV\r\nLIST\r\n" + restore + "QUIT\r\n")
            << c.name;
    }
}

// A passive data connection that the server's port refuses fails the transfer with the
// socket's text.
TEST(FtpClientTest, ARefusedDataConnectionFailsWithTheSocketText) {
    const int closedPort = FreeLoopbackPort();
    FakeLineServer control([closedPort](FakeLineServer& s) {
        std::string line;
        s.Send("220 ready\r\n");
        while (s.ReadLine(line)) {
            if (line == "PASV") {
                s.Send("227 (127,0,0,1," + std::to_string(closedPort / 256) + "," +
                       std::to_string(closedPort % 256) + ")\r\n");
            } else {
                s.Send(line.rfind("USER", 0) == 0 ? "230 in\r\n" : "200 ok\r\n");
            }
        }
    });
    FtpClient client("127.0.0.1", control.Port(), "u", "p", nullptr, nullptr);
    ASSERT_TRUE(client.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    EXPECT_FALSE(client.OpenRead("f"));
    EXPECT_EQ(Text(client.GetErrorText()), "The attempt to connect was rejected");
}

// A server that answers each command by the reply of its verb, "200 ok" for any other.
FakeLineServer RepliesByVerb(std::map<std::string, std::string> replies) {
    return FakeLineServer([replies](FakeLineServer& s) {
        std::string line;
        s.Send("220 ready\r\n");
        while (s.ReadLine(line)) {
            const auto reply = replies.find(line.substr(0, line.find(' ')));
            s.Send((reply == replies.end() ? "200 ok" : reply->second) + "\r\n");
        }
    });
}

// A reply of the right class that lacks the directory or the port it must name is the
// server's failure, in its own words.
TEST(FtpClientTest, ADirectoryOrPassivePortReplyWithoutItsValueFails) {
    FakeLineServer server =
        RepliesByVerb({{"USER", "230 in"}, {"PWD", "257 no quotes"}, {"PASV", "227 passive mode"}});
    FtpClient client("127.0.0.1", server.Port(), "u", "p", nullptr, nullptr);
    ASSERT_TRUE(client.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    TextString directory;
    EXPECT_FALSE(client.GetCurrentDirectory(directory));
    EXPECT_EQ(Text(client.GetErrorText()), "257 no quotes");
    EXPECT_FALSE(client.OpenRead("f"));
    EXPECT_EQ(Text(client.GetErrorText()), "227 passive mode");
}

// A transfer whose data connection stalls (the server never opens it in active mode, or sends
// part of the data and then nothing) fails once the time limit has passed, with that reason.
// The limit is the whole wait: a server that gave its reply on the transfer meanwhile keeps the
// session, so the next command gets its own reply; a silent one has had its time, and the
// session ends without a second wait for that reply. The limit also bounds every reply of the
// fake servers, whose threads a loaded machine may keep waiting for a second and more: it is
// long enough for them, and the test waits it once per transfer.
TEST(FtpClientTest, AStalledDataConnectionFailsTheTransferWithinTheTimeout) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kLimit(2000);
    const std::string timedOut = "FTP server did not answer in time";
    FakeLineServer neverConnects =
        RepliesByVerb({{"USER", "230 in"}, {"RETR", "150 opening\r\n425 no data connection"}});
    FtpClient active("127.0.0.1", neverConnects.Port(), "u", "p", nullptr, nullptr);
    active.SetTimeout(static_cast<int>(kLimit.count()));
    ASSERT_TRUE(active.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, false));
    EXPECT_FALSE(active.GetFile("f", "/dev/null", true));
    EXPECT_EQ(Text(active.GetErrorText()), timedOut);
    EXPECT_TRUE(active.SetCurrentDirectory("d")) << Text(active.GetErrorText());

    using Transfer = std::function<bool(FtpClient&)>;
    const std::pair<const char*, Transfer> transfers[] = {
        {"list",
         [](FtpClient& client) {
             std::vector<FtpDirEntry> entries;
             return client.ListTree(entries, "", false, true, "");
         }},
        {"get", [](FtpClient& client) { return client.GetFile("f", "/dev/null", true); }},
        {"read lines",
         [](FtpClient& client) {
             EXPECT_TRUE(client.OpenRead("f"));
             ReadAllLines(client);
             return client.CloseRead();
         }},
    };
    for (const auto& [name, transfer] : transfers) {
        for (const bool answered : {true, false}) {
            FakeTransfer stalled(
                [](FakeLineServer& s) {
                    s.Send("part");
                    s.ReadToEnd();
                },
                "426 aborted", answered ? FakeTransfer::Final::AtOnce : FakeTransfer::Final::Never);
            FtpClient client("127.0.0.1", stalled.Port(), "u", "p", nullptr, nullptr);
            client.SetTimeout(static_cast<int>(kLimit.count()));
            ASSERT_TRUE(client.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
            const auto start = Clock::now();
            EXPECT_FALSE(transfer(client)) << name;
            EXPECT_LT(Clock::now() - start, 2 * kLimit) << name;
            EXPECT_EQ(Text(client.GetErrorText()), timedOut) << name;
            EXPECT_EQ(client.IsConnected(), answered) << name;
            TextString directory;
            EXPECT_EQ(client.GetCurrentDirectory(directory), answered) << name;
            EXPECT_EQ(Text(directory), answered ? "/" : "") << name;
        }
    }
}

TEST(FtpClientTest, AProxyIsRefused) {
    FtpClient client(nullptr, -1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(client.Connect("127.0.0.1", 21, "u", "p", "proxy.test", nullptr, true));
    EXPECT_EQ(Text(client.GetErrorText()), "FTP through a proxy is not available");
    EXPECT_FALSE(client.IsConnected());
}

TEST(FtpClientTest, AServerThatNeverAnswersEndsWithinTheTimeout) {
    using Clock = std::chrono::steady_clock;
    FakeLineServer silent([](FakeLineServer& s) { s.ReadToEnd(); });
    FtpClient client("127.0.0.1", silent.Port(), nullptr, nullptr, nullptr, nullptr);
    client.SetTimeout(300);
    const auto start = Clock::now();
    EXPECT_FALSE(client.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    EXPECT_EQ(Text(client.GetErrorText()), "FTP server did not answer in time");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(client.IsConnected());
}

// A conversation that breaks ends the session with the reason; a host name with a line break
// is no host, and the session can connect afterwards.
TEST(FtpClientTest, ABrokenConversationEndsTheSessionWithItsReason) {
    const auto greetThen = [](std::string answer) {
        return FakeLineServer([answer](FakeLineServer& s) {
            std::string line;
            s.Send("220 ready\r\n");
            if (s.ReadLine(line) && !answer.empty()) {
                s.Send(answer);
                s.ReadToEnd();
            }
        });
    };
    const std::pair<std::string, const char*> cases[] = {
        {"", "FTP server closed the connection"},
        {"welcome\r\n", "Illegal reply from FTP server"},
    };
    for (const auto& [answer, error] : cases) {
        FakeLineServer server = greetThen(answer);
        FtpClient client(nullptr, -1, "u", "p", nullptr, nullptr);
        client.SetTimeout(5000);
        EXPECT_FALSE(
            client.Connect("127.0.0.1", server.Port(), nullptr, nullptr, nullptr, nullptr, true));
        EXPECT_EQ(Text(client.GetErrorText()), error);
        EXPECT_FALSE(client.IsConnected());
    }

    // The failure of an earlier operation is no reason of this one.
    FakeLineServer server = greetThen("230 in\r\n");
    FtpClient client(nullptr, -1, "u", "p", nullptr, nullptr);
    client.SetTimeout(5000);
    EXPECT_FALSE(client.DeleteFile("x"));
    EXPECT_FALSE(
        client.Connect("127.0.0.1\r\n", server.Port(), nullptr, nullptr, nullptr, nullptr, true));
    EXPECT_EQ(Text(client.GetErrorText()), "Invalid host address");
    EXPECT_FALSE(client.IsConnected());
    // A user the server lets in at once sends no password; the session ends with QUIT.
    EXPECT_TRUE(
        client.Connect("127.0.0.1", server.Port(), nullptr, nullptr, nullptr, nullptr, true));
    client.Disconnect();
    EXPECT_EQ(server.Received(), "USER u\r\nQUIT\r\n");
}

// Without a user the login is anonymous; a login the server refuses leaves no session.
TEST(FtpClientTest, ARefusedLoginLeavesNoSession) {
    FakeLineServer server = RepliesByVerb({{"USER", "331 password please"}, {"PASS", "530 no"}});
    FtpClient client("127.0.0.1", server.Port(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(client.Connect(nullptr, -1, nullptr, nullptr, nullptr, nullptr, true));
    EXPECT_EQ(Text(client.GetErrorText()), "530 no");
    EXPECT_FALSE(client.IsConnected());
    TextString directory;
    EXPECT_FALSE(client.GetCurrentDirectory(directory));
    EXPECT_EQ(Text(client.GetErrorText()), "FTP not connected");
    EXPECT_EQ(server.Received(), "USER anonymous\r\nPASS anonymous@\r\n");
}

// A server may put off the greeting with up to ten "120" replies; one more ends the login.
TEST(FtpClientTest, UpToTenServiceReadySoonRepliesAreWaitedOut) {
    for (const int waits : {0, 10, 11}) {
        FakeLineServer server([waits](FakeLineServer& s) {
            std::string greeting;
            for (int n = 1; n <= waits; ++n) {
                greeting += "120 ready in " + std::to_string(n) + " minutes\r\n";
            }
            s.Send(greeting + "220 ready\r\n");
            std::string line;
            while (s.ReadLine(line)) {
                s.Send(line.rfind("USER", 0) == 0 ? "230 in\r\n" : "221 bye\r\n");
            }
        });
        FtpClient client(nullptr, -1, nullptr, nullptr, nullptr, nullptr);
        // Short enough that a client waiting for a reply that never comes fails quickly.
        client.SetTimeout(5000);
        const bool connected =
            client.Connect("127.0.0.1", server.Port(), "u", "p", nullptr, nullptr, true);
        EXPECT_EQ(connected, waits <= 10) << waits;
        if (!connected) {
            EXPECT_EQ(Text(client.GetErrorText()), "120 ready in 11 minutes");
        }
        client.Disconnect();
    }
}

// A session against a real FTP server on loopback, in passive (true) or active mode.
class FtpServerTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_NE(server.Port(), 0) << "the FTP server did not start";
        ASSERT_TRUE(
            client.Connect("127.0.0.1", server.Port(), "u", "p", nullptr, "test", GetParam()))
            << Text(client.GetErrorText());
    }

    std::string CurrentDirectory() {
        TextString directory;
        EXPECT_TRUE(client.GetCurrentDirectory(directory)) << Text(client.GetErrorText());
        return Text(directory);
    }

    std::vector<std::string> Names(bool recursive) {
        std::vector<FtpDirEntry> entries;
        EXPECT_TRUE(client.ListTree(entries, "", recursive, true, ""))
            << Text(client.GetErrorText());
        std::vector<std::string> names;
        for (const FtpDirEntry& entry : entries) {
            names.push_back(Text(entry.name));
        }
        return names;
    }

    TempDirectory served;
    TempDirectory local;
    PeerProcess server{{"/usr/bin/python3", FRELK_FTP_SERVER, served.Root()}};
    FtpClient client{nullptr, -1, nullptr, nullptr, nullptr, nullptr};
};

TEST_P(FtpServerTest, FilesTravelByteExact) {
    std::string binary;
    for (unsigned i = 0; i < 1024 * 1024; ++i) {
        binary += static_cast<char>((i * 31U + i / 251U) % 256U);
    }
    const std::string original = local.Write("in.bin", binary);
    ASSERT_TRUE(client.PutFile(original.c_str(), "big.bin", true)) << Text(client.GetErrorText());
    EXPECT_EQ(served.Read("big.bin"), binary);
    const std::string copy = local.Path("out.bin");
    local.Write("out.bin", "to be replaced");
    ASSERT_TRUE(client.GetFile("big.bin", copy.c_str(), true)) << Text(client.GetErrorText());
    EXPECT_EQ(local.Read("out.bin"), binary);

    // Text of more than one chunk of the file and of the data connection.
    std::string text = "first\n\n\n";
    for (int i = 0; i < 8000; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    text += "last line\n";
    const std::string textFile = local.Write("in.txt", text);
    ASSERT_TRUE(client.PutFile(textFile.c_str(), "t.txt", false)) << Text(client.GetErrorText());
    EXPECT_EQ(served.Read("t.txt"), text);
    ASSERT_TRUE(client.GetFile("t.txt", local.Path("t.txt").c_str(), false));
    EXPECT_EQ(local.Read("t.txt"), text);
    ASSERT_TRUE(client.GetFile("t.txt", local.Path("t.bin").c_str(), true));
    EXPECT_EQ(local.Read("t.bin"), text);

    std::vector<FtpDirEntry> entries;
    ASSERT_TRUE(client.ListTree(entries, "big.*", false, true, ""));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size, 1024 * 1024);
}

// The server starts every session in ASCII, so a new session must ask for binary again.
TEST_P(FtpServerTest, ANewSessionAsksForTheTransferTypeAgain) {
    const std::string bytes = "a\r\nb\r\n";
    const std::string original = local.Write("crlf.bin", bytes);
    ASSERT_TRUE(client.PutFile(original.c_str(), "first.bin", true));
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), "u", "p", nullptr, "test", GetParam()))
        << Text(client.GetErrorText());
    ASSERT_TRUE(client.PutFile(original.c_str(), "second.bin", true));
    EXPECT_EQ(served.Read("first.bin"), bytes);
    EXPECT_EQ(served.Read("second.bin"), bytes);
}

TEST_P(FtpServerTest, FailuresCarryTheServerReplyAndKeepTheSession) {
    local.Write("kept.txt", "kept");
    EXPECT_FALSE(client.GetFile("missing.txt", local.Path("kept.txt").c_str(), true));
    EXPECT_EQ(Text(client.GetErrorText()).substr(0, 4), "550 ");
    EXPECT_EQ(local.Read("kept.txt"), "kept");
    EXPECT_FALSE(client.OpenRead("missing.txt"));
    EXPECT_EQ(Text(client.GetErrorText()).substr(0, 4), "550 ");
    EXPECT_FALSE(client.SetCurrentDirectory("nowhere"));
    EXPECT_EQ(Text(client.GetErrorText()).substr(0, 4), "550 ");
    EXPECT_FALSE(client.CreateDirectory("a\r\nDELE x"));
    EXPECT_EQ(Text(client.GetErrorText()), "FTP name must not hold a line break");
    EXPECT_FALSE(client.PutFile(local.Path("none").c_str(), "x", true));
    EXPECT_FALSE(served.Exists("x"));
    EXPECT_EQ(CurrentDirectory(), "/");
    // A local file that takes no data ends the transfer with the system's text; the next
    // transfer of the session still gets its own data.
    const std::string large(256 * 1024, 'f');
    served.Write("large.bin", large);
    EXPECT_FALSE(client.GetFile("large.bin", "/dev/full", true));
    EXPECT_EQ(Text(client.GetErrorText()), std::strerror(ENOSPC));
    // A file small enough to wait in the local buffer fails as the buffer is written out.
    served.Write("small.txt", "small\r\n");
    EXPECT_FALSE(client.GetFile("small.txt", "/dev/full", false));
    EXPECT_EQ(Text(client.GetErrorText()), std::strerror(ENOSPC));
    EXPECT_FALSE(client.GetFile("large.bin", local.Path("no/such/folder").c_str(), true));
    EXPECT_EQ(Text(client.GetErrorText()), std::strerror(ENOENT));
    ASSERT_TRUE(client.GetFile("large.bin", local.Path("large.bin").c_str(), true))
        << Text(client.GetErrorText());
    EXPECT_EQ(local.Read("large.bin"), large);
    EXPECT_EQ(CurrentDirectory(), "/");
}

TEST_P(FtpServerTest, DirectoriesListRecursivelyAndGoAway) {
    served.Write("top.txt", "1");
    served.Write("a/b/c/deep.txt", "22");
    served.Write("a/skip.tmp", "");
    served.Write("a/B.TMP", "");
    ASSERT_TRUE(client.SetCurrentDirectory("a"));
    std::vector<FtpDirEntry> entries;
    ASSERT_TRUE(client.ListTree(entries, "*", false, false, "*.tmp;*.bak"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Text(entries[0].name), "b");
    ASSERT_TRUE(client.ListTree(entries, "*", false, true, "*.tmp;*.bak"));
    EXPECT_EQ(entries.size(), 2u);
    // Below a directory other than the root the listing goes down by full paths too.
    ASSERT_TRUE(client.ListTree(entries, "*", true, false, "*.tmp;*.bak"));
    std::vector<std::string> below;
    for (const FtpDirEntry& entry : entries) {
        below.push_back(Text(entry.name));
    }
    EXPECT_EQ(below, (std::vector<std::string>{"b", "b/c", "b/c/deep.txt"}));
    ASSERT_TRUE(client.SetCurrentDirectory("/"));

    std::vector<std::string> names = Names(true);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "top.txt", "a/B.TMP", "a/b", "a/skip.tmp",
                                               "a/b/c", "a/b/c/deep.txt"}));
    EXPECT_EQ(CurrentDirectory(), "/");

    ASSERT_TRUE(client.CreateDirectory("empty"));
    ASSERT_TRUE(client.SetCurrentDirectory("empty"));
    EXPECT_TRUE(Names(false).empty());
    ASSERT_TRUE(client.SetCurrentDirectory(".."));

    ASSERT_TRUE(client.RenameFile("top.txt", "a/moved.txt"));
    EXPECT_EQ(served.Read("a/moved.txt"), "1");
    EXPECT_FALSE(client.RemoveDirectory("a", false));
    ASSERT_TRUE(client.RemoveDirectory("a", true)) << Text(client.GetErrorText());
    EXPECT_FALSE(served.Exists("a"));
    EXPECT_EQ(CurrentDirectory(), "/");
    EXPECT_FALSE(client.DeleteFile("x"));
    EXPECT_EQ(Names(false), std::vector<std::string>{"empty"});
    // A removal of everything never starts at the root, whatever name leads there.
    ASSERT_TRUE(client.SetCurrentDirectory("empty"));
    for (const char* root : {"/", ".."}) {
        EXPECT_FALSE(client.RemoveDirectory(root, true)) << root;
        EXPECT_EQ(Text(client.GetErrorText()), "Cannot remove the root directory") << root;
        EXPECT_EQ(CurrentDirectory(), "/empty") << root;
    }
    ASSERT_TRUE(client.SetCurrentDirectory("/"));
    EXPECT_EQ(Names(false), std::vector<std::string>{"empty"});
}

int DownloadKillCount() {
    const char* configured = std::getenv("FRELK_FTP_GET_KILLS");
    return configured != nullptr && std::atoi(configured) > 0 ? std::atoi(configured) : 5;
}

// A process that downloads a file over a local one again and again, killed at a random moment,
// leaves the old or the new file; the next download leaves nothing of the killed ones behind.
TEST_P(FtpServerTest, ADownloadKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    std::string fresh;
    for (unsigned i = 0; i < 4 * 1024 * 1024; ++i) {
        fresh += static_cast<char>((i * 7U + i / 509U) % 256U);
    }
    served.Write("fresh.bin", fresh);
    const std::string old(1024 * 1024, 'o');
    const std::string path = local.Write("target.bin", old);
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMicroseconds(0, 150000);
    for (int kill = 0; kill < DownloadKillCount(); ++kill) {
        const pid_t downloader = ::fork();
        ASSERT_GE(downloader, 0);
        if (downloader == 0) {
            FtpClient own(nullptr, -1, nullptr, nullptr, nullptr, nullptr);
            while (own.Connect("127.0.0.1", server.Port(), "u", "p", nullptr, "test", GetParam()) &&
                   own.GetFile("fresh.bin", path.c_str(), true)) {
            }
            ::_exit(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(downloader, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(downloader, &status, 0), downloader);
        EXPECT_TRUE(WIFSIGNALED(status)) << "kill " << kill;
        const std::string found = local.Read("target.bin");
        EXPECT_TRUE(found == old || found == fresh) << "kill " << kill << ": " << found.size();
    }
    ASSERT_TRUE(client.GetFile("fresh.bin", path.c_str(), true)) << Text(client.GetErrorText());
    EXPECT_EQ(local.Read("target.bin"), fresh);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(local.Root()), {}), 1);
}

TEST_P(FtpServerTest, LinesStreamOneFileAtATime) {
    ASSERT_TRUE(client.OpenWrite("lines.txt"));
    EXPECT_FALSE(client.OpenRead("lines.txt"));
    EXPECT_EQ(Text(client.GetErrorText()), "FTP file transfer already in progress");
    TextString line;
    EXPECT_FALSE(client.ReadLine(line));
    EXPECT_EQ(Text(client.GetErrorText()), "FTP file transfer not opened");
    for (const char* line : {"one", "", "three"}) {
        ASSERT_TRUE(client.WriteLine(line));
    }
    ASSERT_TRUE(client.CloseWrite()) << Text(client.GetErrorText());
    EXPECT_EQ(served.Read("lines.txt"), "one\n\nthree\n");
    EXPECT_FALSE(client.WriteLine("late"));
    EXPECT_EQ(Text(client.GetErrorText()), "FTP file transfer not opened");

    ASSERT_TRUE(client.OpenRead("lines.txt"));
    EXPECT_EQ(ReadAllLines(client), (std::vector<std::string>{"one", "", "three"}));
    EXPECT_TRUE(client.CloseRead());
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpServerTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& mode) {
                             return mode.param ? "Passive" : "Active";
                         });

}  // namespace
