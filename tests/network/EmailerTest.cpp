/*
 * Tests a mail encoder on its own and an emailer against a scripted server on this machine. Each
 * dialogue test gives a FakeLineServer a script, usually PlayMailServer with chosen replies, and
 * SendThrough points the emailer at that server's port and returns the error text. The tests then
 * compare that text, and often the raw bytes the server received, with what is expected. Replies
 * are varied at each step of the dialogue, at the size limits and in their form, so a change to
 * the emailer's wording, header order or command order shows up here.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <map>
#include <regex>
#include <string>

#include "engine/FixedTimeZone.h"
#include "network/FakeLineServer.h"
#include "network/mail/Emailer.h"
#include "network/mail/MailEncoder.h"
#include "support/TempDirectory.h"

namespace {

// A mail server that answers each command by its first word: the reply in the map, else "250
// ok" (354 for DATA). It takes the message after DATA up to the final "." line.
void PlayMailServer(FakeLineServer& server, const std::map<std::string, std::string>& replies,
                    const std::string& greeting = "220 fake.test ready") {
    // A greeting that does not begin with 220 gets no dialogue: the server only collects what the
    // client still sends, so a test can check that nothing came. "220x" does pass this prefix
    // test, which leaves it to the client to refuse it.
    if (!server.Send(greeting + "\r\n") || greeting.rfind("220", 0) != 0) {
        server.ReadToEnd();
        return;
    }
    std::string line;
    bool inData = false;
    while (server.ReadLine(line)) {
        if (inData) {
            // Only a line that is exactly "." ends the message; the lines before it are swallowed
            // without a reply, as the client expects none until then.
            inData = line != ".";
            if (!inData) {
                // The reply to the whole message is looked up under the key ".", apart from the
                // one to the DATA command.
                server.Send(replies.count(".") ? replies.at(".") + "\r\n" : "250 queued\r\n");
            }
            continue;
        }
        // Without a blank, find gives npos and substr takes the whole line, so "DATA" and "QUIT"
        // are found as verbs too.
        const std::string verb = line.substr(0, line.find(' '));
        const bool data = verb == "DATA";
        const auto reply = replies.find(verb);
        const std::string answer =
            reply != replies.end() ? reply->second : (data ? "354 go on" : "250 ok");
        // A refused DATA, such as "503 no", leaves the server reading commands, so a QUIT after it
        // is not taken for message text.
        inData = data && answer.rfind("354", 0) == 0;
        server.Send(answer + "\r\n");
    }
}

// Sends through the fake server and returns the error text, empty on success. It also checks that
// Send's result and the error text agree. Server and port are set on each call, so one emailer can
// be sent to several servers in turn.
std::string SendThrough(FakeLineServer& server, Emailer& emailer) {
    emailer.SetServer("127.0.0.1");
    emailer.SetPort(server.Port());
    TextString error;
    const bool sent = emailer.Send(error);
    EXPECT_EQ(sent, error.IsEmpty());
    return error.GetText();
}

TEST(MailEncoderTest, EncodesTextLinesAsOneStreamAndBreaksLinesAt72) {
    // In text mode each Add is a line and gets a CR LF: "abc" and "def" make 10 bytes, hence 16
    // characters with the padding only at the end. Encoding the lines one by one would put padding
    // in the middle.
    MailEncoder text(false);
    text.Add("abc", 3);
    text.Add("def", 3);
    std::string encoded;
    text.Finish(encoded);
    EXPECT_EQ(encoded, "YWJjDQpkZWYNCg==\r\n");

    MailEncoder binary(true);
    std::string bytes;
    for (int i = 0; i < 100; ++i) {
        // The cast wraps the products round, so the data holds a zero byte and bytes above 127,
        // which text would not show.
        bytes += static_cast<char>(i * 7);
    }
    // Binary data gets no line ends, and where it is cut into Adds must not show. The first 60
    // bytes give 80 characters, so the second Add goes on in the middle of an output line.
    binary.Add(bytes.data(), 60);
    binary.Add(bytes.data() + 60, 40);
    encoded.clear();
    binary.Finish(encoded);
    const size_t firstEnd = encoded.find("\r\n");
    EXPECT_EQ(firstEnd, 72u);
    // 100 bytes are 34 groups of three, the last one holding a single byte: 136 characters, split
    // into 72 and 64, each line with its CR LF. The single byte left over gives the "==" checked
    // next.
    EXPECT_EQ(encoded.size(), 72u + 2 + 64 + 2);
    EXPECT_EQ(encoded.substr(encoded.size() - 4), "==\r\n");

    // A finished encoder starts a new stream: nothing of the one before is left in it.
    encoded.clear();
    binary.Add("abc", 3);
    binary.Finish(encoded);
    EXPECT_EQ(encoded, "YWJj\r\n");
}

TEST(EmailerTest, TalksInLockStepAndSendsTheComposedMessage) {
    // This zone is three and a half hours behind UTC, or two and a half in summer, so the date
    // pattern below accepts -0330 and -0230 and the test passes all year.
    FixedTimeZone zone("America/St_Johns");
    FakeLineServer server([](FakeLineServer& s) {
        // A reply of two lines and a 251 instead of 250 must both count as success.
        PlayMailServer(s, {{"HELO", "250-fake.test\r\n250 HELP"}, {"RCPT", "251 forwarded"}});
    });
    Emailer emailer;
    emailer.SetSenderAddress("me@here.test");
    emailer.SetFromText("Me <me@here.test>");
    emailer.SetHeloName("pc1");
    // The line break must vanish from the header, giving "Subject: ab"; kept, it would let a
    // subject start a header line of its own.
    emailer.SetSubject("a\r\nb");
    emailer.SetMailerText("Frelk MAIL statement");
    emailer.AddTo("a@x.test");
    emailer.AddTo("b@x.test");
    emailer.AddCc("c@x.test");
    emailer.AddBodyLine("abc");
    emailer.AddBodyLine("def");
    emailer.AddAttachmentLine("before any list, so dropped");
    emailer.StartListAttachment("list.txt");
    emailer.AddAttachmentLine("x");
    EXPECT_EQ(SendThrough(server, emailer), "");

    const std::string& received = server.Received();
    const std::string commands =
        "HELO pc1\r\nMAIL From: <me@here.test>\r\nRCPT To: <a@x.test>\r\nRCPT To: <b@x.test>\r\n"
        "RCPT To: <c@x.test>\r\nDATA\r\n";
    ASSERT_EQ(received.substr(0, commands.size()), commands);
    const std::string data = received.substr(commands.size());
    std::smatch date;
    ASSERT_TRUE(std::regex_search(data, date,
                                  std::regex("^Date: [A-Z][a-z]{2}, \\d\\d [A-Z][a-z]{2} \\d{4} "
                                             "\\d\\d:\\d\\d:\\d\\d -0[23]30\r\n")))
        << data;
    // The rest is compared byte for byte, from the end of the Date header, which has to come
    // first. The list's line "x" is encoded with its CR LF, three bytes that become "eA0K" without
    // padding.
    EXPECT_EQ(data.substr(date.length()),
              "From: Me <me@here.test>\r\n"
              "Subject: ab\r\n"
              "To: a@x.test,b@x.test\r\n"
              "Cc: c@x.test\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: Multipart/Mixed; boundary=Emailer-DKW347631fcFzIFkYuzBwwur77\r\n"
              "X-Mailer: Frelk MAIL statement\r\n"
              "\r\n"
              "--Emailer-DKW347631fcFzIFkYuzBwwur77\r\n"
              "Content-Type: text/plain; charset=US-ASCII\r\n"
              "Content-Transfer-Encoding: BASE64\r\n"
              "Content-description: Mail message body\r\n"
              "\r\n"
              "\r\n"
              "YWJjDQpkZWYNCg==\r\n"
              "--Emailer-DKW347631fcFzIFkYuzBwwur77\r\n"
              "Content-Type: text/plain; name=\"list.txt\"\r\n"
              "Content-Disposition: attachment; filename=\"list.txt\"\r\n"
              "Content-Transfer-Encoding: BASE64\r\n"
              "\r\n"
              "\r\n"
              "eA0K\r\n"
              "--Emailer-DKW347631fcFzIFkYuzBwwur77--\r\n"
              ".\r\n"
              "QUIT\r\n");

    // Sent again, the message goes once more as it was, but for the time of sending.
    FakeLineServer again([](FakeLineServer& s) { PlayMailServer(s, {}); });
    EXPECT_EQ(SendThrough(again, emailer), "");
    const std::regex dateLine("Date: [^\r]*\r\n");
    // The commands are compared along with the message. The first server's different success
    // replies must make no difference to what is sent.
    EXPECT_EQ(std::regex_replace(again.Received(), dateLine, ""),
              std::regex_replace(received, dateLine, ""));
}

// The Date header is the time of sending on the local clock, with the zone's offset; a zone
// without one is "+0000" ("-0000" would say the offset is unknown).
TEST(EmailerTest, TheDateHeaderIsTheLocalTimeOfSendingWithTheZoneOffset) {
    const struct {
        const char* zone;
        // In these zone strings the sign counts westward, the reverse of the header: "-5:30" is
        // five and a half hours east and must come out as "+0530".
        const char* offset;
    } zones[] = {{"UTC0", "+0000"}, {"<+0530>-5:30", "+0530"}, {"<-0330>3:30", "-0330"}};
    for (const auto& z : zones) {
        FixedTimeZone zone(z.zone);
        FakeLineServer server([](FakeLineServer& s) { PlayMailServer(s, {}); });
        Emailer emailer;
        emailer.AddTo("a@x.test");
        const std::time_t before = std::time(nullptr);
        EXPECT_EQ(SendThrough(server, emailer), "");
        const std::time_t after = std::time(nullptr);
        const std::string& received = server.Received();
        const size_t start = received.find("\r\nDate: ");
        ASSERT_NE(start, std::string::npos) << received;
        // The 8 is the length of "\r\nDate: ". The search for the end starts at start + 2 to pass
        // over the CR that was just matched.
        const std::string date =
            received.substr(start + 8, received.find('\r', start + 2) - start - 8);
        bool matched = false;
        // Sending may cross a second's boundary, so the header may name any second from before the
        // call to after it.
        for (std::time_t second = before; second <= after && !matched; ++second) {
            std::tm local{};
            localtime_r(&second, &local);
            char text[64];
            std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S ", &local);
            // The offset comes from the table and not from the system's own formatting, so a wrong
            // sign cannot agree with itself.
            matched = date == std::string(text) + z.offset;
        }
        EXPECT_TRUE(matched) << z.zone << ": " << date;
    }
}

TEST(EmailerTest, ReportsTheStepThatTheServerRejected) {
    struct Case {
        std::string greeting;
        std::map<std::string, std::string> replies;
        std::string error;
    };
    // A refused greeting, HELO or message is reported in the server's words after the code, inner
    // blanks kept. MAIL, RCPT and DATA have fixed texts, whatever the server says.
    const Case cases[] = {
        {"421 fake.test too busy", {}, "Mail send error: fake.test too busy"},
        {"220 ok", {{"HELO", "501 bad   name"}}, "Mail send error: bad   name"},
        {"220 ok", {{"MAIL", "550 no"}}, "Mail send error: Illegal or unknown 'from' address"},
        {"220 ok", {{"RCPT", "550 no"}}, "Mail send error: Illegal or unknown 'to' address"},
        {"220 ok", {{"DATA", "503 no"}}, "Mail send error: Mail Server does not accept DATA"},
        {"220 ok", {{".", "554 5.7.1 spam"}}, "Mail send error: 5.7.1 spam"},
    };
    for (const Case& c : cases) {
        FakeLineServer server([&](FakeLineServer& s) { PlayMailServer(s, c.replies, c.greeting); });
        Emailer emailer;
        emailer.AddTo("a@x.test");
        EXPECT_EQ(SendThrough(server, emailer), c.error);
        // Nothing means not even a QUIT.
        if (c.greeting[0] == '4') {
            EXPECT_EQ(server.Received(), "") << "nothing goes out before the greeting";
        }
    }
}

// A reply may have up to 1000 lines of up to 4096 bytes each, the CR LF not counted, however
// the lines are cut into reads.
TEST(EmailerTest, RepliesUpToTheirBoundsAreRead) {
    constexpr size_t kLongestLine = 4096;
    // Builds a greeting of the given number of lines: all but the last carry the dash that
    // announces more.
    const auto greeting = [](size_t lines) {
        std::string reply;
        for (size_t n = 1; n < lines; ++n) {
            reply += "220-x\r\n";
        }
        return reply + "220 ok";
    };
    // The length includes the four characters "220 " but not the CR LF, which PlayMailServer adds.
    const auto longLine = [](size_t length) { return "220 " + std::string(length - 4, 'x'); };
    // The client reads in blocks of 4096 bytes: after 4095 bytes of earlier lines, a line at
    // the limit ends a block with its CR and leaves the LF to the next one.
    const std::string earlierLines = "220-" + std::string(4089, 'x') + "\r\n";
    const std::string refused = "Mail send error: Illegal reply from mail server";
    struct Case {
        std::string greeting;
        std::string error;
    };
    const Case cases[] = {
        {longLine(kLongestLine), ""},
        {longLine(kLongestLine + 1), refused},
        {earlierLines + longLine(kLongestLine), ""},
        {greeting(1000), ""},
        {greeting(1001), refused},
    };
    for (const Case& c : cases) {
        FakeLineServer server([&](FakeLineServer& s) { PlayMailServer(s, {}, c.greeting); });
        Emailer emailer;
        emailer.AddTo("a@x.test");
        // Shows the greeting's size on failure, as the text itself runs to thousands of
        // characters.
        EXPECT_EQ(SendThrough(server, emailer), c.error) << c.greeting.size();
    }
}

// A reply line starts with three digits and then a blank, a dash or nothing; a reply of more
// lines ends with the first line's code and no dash.
TEST(EmailerTest, RepliesAreReadByTheirCodes) {
    const std::string refused = "Mail send error: Illegal reply from mail server";
    struct Case {
        std::string greeting;
        std::string error;
    };
    // A line with another code, such as 221 here, does not end a reply begun with 220. The
    // characters "/" and ":" stand just before "0" and just after "9", so they catch a digit test
    // that is off by one at either end.
    const Case cases[] = {
        {"220", ""},
        {"220-a\r\n220", ""},
        {"220-a\r\n221 not the end\r\n220 c", ""},
        {"229 busy", "Mail send error: busy"},
        {"22", refused},
        {"220x", refused},
        {"2/0 ok", refused},
        {"2:0 ok", refused},
        {"\n220 ok", refused},
    };
    for (const Case& c : cases) {
        FakeLineServer server([&](FakeLineServer& s) { PlayMailServer(s, {}, c.greeting); });
        Emailer emailer;
        emailer.AddTo("a@x.test");
        EXPECT_EQ(SendThrough(server, emailer), c.error) << c.greeting;
    }
}

TEST(EmailerTest, AnAddressWithALineBreakSendsNoFurtherCommand) {
    FakeLineServer server([](FakeLineServer& s) { PlayMailServer(s, {}); });
    Emailer emailer;
    emailer.AddTo("a@x.test>\r\nRCPT To: <evil@x.test");
    // This server accepts every RCPT, so the error must come from the emailer's own check of the
    // address.
    EXPECT_EQ(SendThrough(server, emailer), "Mail send error: Illegal or unknown 'to' address");
    EXPECT_EQ(server.Received().find("evil"), std::string::npos);
}

TEST(EmailerTest, HostileRepliesEndTheDialogue) {
    using Clock = std::chrono::steady_clock;
    // Only the silent server is meant to run into the timeout; the others get a generous one so
    // that a loaded machine cannot turn their reply faults into timeouts.
    struct Case {
        std::function<void(FakeLineServer&)> play;
        std::string error;
        int timeoutMs = 5000;
    };
    const Case cases[] = {
        {[](FakeLineServer& s) {
             // A megabyte without a line end: the client must give up at its line limit instead of
             // waiting for the end. The server then stays connected, so the failure cannot pass
             // for a lost connection.
             s.Send("220 " + std::string(1 << 20, 'x'));
             s.ReadToEnd();
         },
         "Mail send error: Illegal reply from mail server"},
        {[](FakeLineServer& s) {
             // Sends continuation lines until the client hangs up and Send fails, so only the
             // client's limit on lines ends this case.
             while (s.Send("220-more\r\n")) {
             }
         },
         "Mail send error: Illegal reply from mail server"},
        {[](FakeLineServer& s) { s.ReadToEnd(); },
         "Mail send error: Mail server did not answer in time", 300},
        {[](FakeLineServer& s) { s.Send("220 ok\r\n"); },
         "Mail connection lost: Server closed network connection"},
    };
    for (const Case& c : cases) {
        FakeLineServer server(c.play);
        Emailer emailer;
        emailer.SetTimeout(c.timeoutMs);
        const auto start = Clock::now();
        EXPECT_EQ(SendThrough(server, emailer), c.error);
        // The bound lies well above the longest timeout, 5 seconds, so it catches a dialogue that
        // hangs and not a slow machine.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    }
}

TEST(EmailerTest, ConnectAndFileErrors) {
    // A port bound without listening refuses connections while the test holds it.
    const int bound = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which lets the system choose a free one; getsockname then reads back
    // which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length);
    const int closedPort = ntohs(address.sin_port);
    Emailer emailer;
    emailer.SetServer("127.0.0.1");
    emailer.SetPort(closedPort);
    TextString error;
    EXPECT_FALSE(emailer.Send(error));
    EXPECT_STREQ(error.GetText(), "Connect error: The network could not make the connection");
    ::close(bound);

    TempDirectory directory;
    const std::string missing = directory.Path("missing.bin");
    Emailer withFile;
    // No server is set for this emailer: the missing file is to be reported, not a connect error.
    withFile.AddFileAttachment(missing.c_str(), "", true);
    EXPECT_FALSE(withFile.Send(error));
    const std::string text = error.GetText();
    EXPECT_EQ(text.rfind("File error, ", 0), 0u) << text;
    // Only the start and the bracketed path at the end are checked, the 2 being the brackets; the
    // wording between them is left open.
    EXPECT_EQ(text.substr(text.size() - missing.size() - 2), "[" + missing + "]");
}

}  // namespace
