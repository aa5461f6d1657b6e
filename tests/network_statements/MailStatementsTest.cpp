/*
 * Runs MAIL statements against an SMTP sink in a Python child process and compares the files it
 * leaves with what the mail should contain. Each test script starts with the same server settings,
 * and its outcome comes back through the script variable S. The temporary directory is shared: it
 * holds the files to attach as well as the sink's output, so those names must not clash.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"
#include "network_statements/PeerProcess.h"
#include "support/TempDirectory.h"

namespace {

class MailStatementsTest : public testing::Test {
protected:
    // The script after a MAIL SERVER statement for the sink.
    std::string Run(const std::string& statements) {
        const std::string script = "MAIL SERVER \"127.0.0.1\" PORT \"" +
                                   std::to_string(sink.Port()) +
                                   "\" HOST \"pc1\" LOGIN \"me@here.test\"; " + statements;
        // A mail that fails still ends the run with 0, as the failure tests rely on; only S tells
        // of it.
        EXPECT_EQ(interpreter.Run(script.c_str()), 0) << interpreter.message.GetText();
        return interpreter.Variable("S").GetText().GetText();
    }

    // The order matters: the sink's initializer uses the directory, and destruction in reverse
    // order ends the sink before its directory goes.
    TempDirectory directory;
    PeerProcess sink{{"/usr/bin/python3", FRELK_SMTP_SINK, directory.Path("")}};
    InterpreterCoreScript interpreter;
};

TEST_F(MailStatementsTest, MessageWithCopiesLetterAndAttachmentsArrivesWhole) {
    ASSERT_NE(sink.Port(), 0);
    std::string binary;
    for (int i = 0; i < 3000; ++i) {
        // As 31 is odd, each 256 bytes hold every byte value once (0, 31, 62, ...), with CR and LF
        // never adjacent, so any line-end conversion would show.
        binary += static_cast<char>(i * 31 % 256);
    }
    directory.Write("data.bin", binary);
    directory.Write("notes.txt", "one\n\nthree\n");
    const std::string data = directory.Path("data.bin");
    const std::string notes = directory.Path("notes.txt");
    // The empty entry of C must yield no recipient and the blanks around the third must go, while
    // the empty entry of L must stay as a blank line.
    EXPECT_EQ(Run("ADD \"b@x.test\" TO C; ADD \"\" TO C; ADD \" c@x.test \" TO C; "
                  "ADD \"line 1\" TO L; ADD \"\" TO L; ADD \"line 3\" TO L; "
                  "MAIL TO \"a@x.test\" CC LIST(C) SUBJECT \"Test\" LETTER LIST(L)"
                  " ATTACH \"" +
                  data + "\" BINARY ATTACH \"" + notes +
                  "\" NAME \"n.txt\""
                  " STATUS S;"),
              "OK");
    EXPECT_EQ(directory.Read("envelope"), "pc1\nme@here.test\na@x.test\nb@x.test\nc@x.test\n");
    EXPECT_EQ(directory.Read("headers"),
              "From: <none>\nTo: a@x.test\nCc: b@x.test,c@x.test\nSubject: Test\n"
              "X-Mailer: Frelk MAIL statement\nOrganization: <none>\n");
    EXPECT_EQ(directory.Read("part1"), "line 1\r\n\r\nline 3\r\n");
    EXPECT_EQ(directory.Read("part2"), binary);
    EXPECT_EQ(directory.Read("part2.name"), "data.bin");
    // Without BINARY the file goes as text: its bare LFs arrive as CRLF.
    EXPECT_EQ(directory.Read("part3"), "one\r\n\r\nthree\r\n");
    EXPECT_EQ(directory.Read("part3.name"), "n.txt");
}

TEST_F(MailStatementsTest, DefaultsAndListAttachment) {
    ASSERT_NE(sink.Port(), 0);
    // PORT "0" and the omitted HOST must leave the earlier values standing: the mail still reaches
    // the sink, and the subject names pc1.
    EXPECT_EQ(Run("ADD \"x\" TO Q; "
                  "MAIL SERVER \"127.0.0.1\" PORT \"0\" REPLY \"Me <me@here.test>\""
                  " XMAILER \"Other\" ORG \"Acme Ltd\"; "
                  "MAIL TO \"a@x.test\" LETTER \"  hello  \" ATTACH LIST(Q) STATUS S;"),
              "OK");
    const std::string headers = directory.Read("headers");
    EXPECT_NE(headers.find("From: Me <me@here.test>\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Subject: Message from "), std::string::npos) << headers;
    EXPECT_NE(headers.find(" on pc1\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("X-Mailer: Other\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Organization: Acme Ltd\n"), std::string::npos) << headers;
    EXPECT_EQ(directory.Read("part1"), "hello\r\n");
    EXPECT_EQ(directory.Read("part2"), "x\r\n");
    EXPECT_EQ(directory.Read("part2.name"), "Q");
    // A letter of blanks leaves the body empty; addressees may come as a list and the copy
    // as a text. The attachments of a mail go with that mail only.
    EXPECT_EQ(Run("ADD \"a@x.test\" TO T; ADD \" b@x.test \" TO T; ADD \"u\" TO U; "
                  "MAIL SERVER \"127.0.0.1\" PORT \"-1\"; "
                  "MAIL TO \"first@x.test\" ATTACH LIST(T); "
                  "MAIL TO LIST(T) CC \" c@x.test \" LETTER \"   \" ATTACH LIST(U) STATUS S;"),
              "OK");
    EXPECT_EQ(directory.Read("part1"), "");
    EXPECT_EQ(directory.Read("part2.name"), "U");
    // Had T been carried over from the first mail, it would be part2 and push U to part3.
    EXPECT_FALSE(directory.Exists("part3"));
    EXPECT_EQ(directory.Read("envelope"), "pc1\nme@here.test\na@x.test\nb@x.test\nc@x.test\n");
    const std::string listed = directory.Read("headers");
    EXPECT_NE(listed.find("To: a@x.test,b@x.test\nCc: c@x.test\n"), std::string::npos) << listed;
}

TEST_F(MailStatementsTest, FailuresReachStatus) {
    EXPECT_EQ(Run("MAIL SERVER \"\"; MAIL TO \"a@x.test\" STATUS S;"),
              "Connect error: Invalid host address");
    // Searching back from position 0 can match only there, so this tests the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(Run("MAIL TO \"a@x.test\" ATTACH \"" + directory.Path("none") + "\" STATUS S;")
                  .rfind("File error, ", 0),
              0u);
    // CR LF inside the address would end its SMTP command and start a second RCPT, so the address
    // must be refused whole.
    EXPECT_EQ(Run("MAIL TO \"a@x.test\" & CHR(13) & CHR(10) & \"RCPT To: <b@x.test>\" STATUS S;"),
              "Mail send error: Illegal or unknown 'to' address");
}

}  // namespace
