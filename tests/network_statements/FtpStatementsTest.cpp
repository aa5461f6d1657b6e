/*
 * Runs FTP statements in scripts against a Python server process that serves a temporary directory
 * over loopback. Each test of the fixture runs twice, with passive and with active data
 * connections. A test prepares files, runs one script that connects and then works through its
 * statements, and checks the statuses, lists and files left behind. The test of the standard port
 * stands apart: it uses a listener of its own that closes the connection at once.
 */
#include <gtest/gtest.h>

#include <utime.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "engine/InterpreterCoreScript.h"
#include "network_statements/PeerProcess.h"
#include "support/LoopbackListener.h"
#include "support/TempDirectory.h"

namespace {

class FtpStatementsTest : public testing::TestWithParam<bool> {
protected:
    // The script after a CONNECT of the session "s" to the server; the variable S holds the
    // status of CONNECT unless the statements set it.
    void Run(const std::string& statements) {
        // The session is opened as " s " and used as "s" and "S", so blanks around the name and
        // its case must not matter.
        const std::string script = "FTP \" s \" CONNECT \"127.0.0.1\" USERID \"u\" PASSWORD \"p\"" +
                                   std::string(GetParam() ? " PASSIVE" : "") + " PORT \"" +
                                   std::to_string(server.Port()) + "\" STATUS S; " + statements;
        // A failed assertion leaves only this helper, not the test that called it, whose checks
        // still run.
        ASSERT_EQ(interpreter.Run(script.c_str()), 0) << interpreter.message.GetText();
    }
    std::string Text(const char* variable) const {
        return interpreter.Variable(variable).GetText().GetText();
    }

    // The served directory must exist before the server is started on it. In reverse order, the
    // interpreter goes first, then the server, then the directories.
    TempDirectory served;
    TempDirectory local;
    PeerProcess server{{"/usr/bin/python3", FRELK_FTP_SERVER, served.Root()}};
    InterpreterCoreScript interpreter;
};

TEST_P(FtpStatementsTest, DirListsInTextForm) {
    ASSERT_NE(server.Port(), 0);
    const std::string listed = served.Write("name.txt", std::string(1234, 'x'));
    // Noon of 4 March 2001 in UTC: a year-old file is listed with its day only.
    const utimbuf noon{983707200, 983707200};
    // The time is set after the file is written, since writing would set it anew. Noon keeps the
    // day the same in zones less than twelve hours from UTC.
    ASSERT_EQ(utime(listed.c_str(), &noon), 0);
    served.Write("sub/inner.dat", "12");
    served.Write("sub/skip.TMP", "");
    Run("ADD \"old\" TO PLAIN; FTP \"S\" DIR PLAIN STATUS S1; FTP \"s\" DIR TYPED TYPE; "
        "FTP \"s\" DIR FULL TYPE SIZE UPDATED ONLY \"name*\"; "
        "FTP \"s\" DIR DEEP RECURSIVE NODIR SKIP \"*.tmp\" NOCASE STATUS S2;");
    EXPECT_EQ(Text("S"), "OK");
    EXPECT_EQ(Text("S1"), "OK");
    EXPECT_EQ(interpreter.Lines("PLAIN"), "name.txt|sub");
    EXPECT_EQ(interpreter.Lines("TYPED"), "F name.txt|D sub");
    // ONLY leaves out "sub". The size is padded on the left, and the time is midnight because the
    // listing gave no hour.
    EXPECT_EQ(interpreter.Lines("FULL"), "F         1234 2001-03-04-00:00:00 name.txt");
    EXPECT_EQ(Text("S2"), "OK");
    // NODIR drops the line for "sub" but its files are still visited, and "*.tmp" with NOCASE
    // takes out "skip.TMP".
    EXPECT_EQ(interpreter.Lines("DEEP"), "name.txt|sub/inner.dat");
}

TEST_P(FtpStatementsTest, DirObjectsBuildsTheTree) {
    ASSERT_NE(server.Port(), 0);
    const utimbuf noon{983707200, 983707200};  // 4 March 2001, 12:00 UTC
    // The sizes try the rounding to whole units of 1024 bytes: 1536 bytes are 1.5 and become 2,
    // while 511 bytes, just under half, become 0.
    for (const auto& [file, contents] :
         {std::pair{"x", std::string(1536, 'x')}, std::pair{"a/y", std::string(511, 'y')},
          std::pair{"a/b/z", std::string("z")}}) {
        ASSERT_EQ(utime(served.Write(file, contents).c_str(), &noon), 0);
    }
    // Directories without files in them or below them get no object, so neither "empty" nor
    // "deeper" is in the expected tree.
    served.MakeDirectory("empty/deeper");
    Run("FTP \"s\" DIR ROOT OBJECTS RECURSIVE PATH SET \"MARK\" TO \"m\" STATUS S1; "
        "OBJ GET ROOT OBJECTS RECURSIVE TO INSIDE; "
        "FOR O = LIST INSIDE; "
        "  ADD OBJFIELD(OBJPARENT(O), \"NAME\") & \">\" & OBJFIELD(O, \"ID\") & \" \" & "
        "OBJFIELD(O, \"NAME\") & \" \" & OBJFIELD(O, \"SIZE\") & \" \" & OBJFIELD(O, \"MARK\") "
        "& \" \" & OBJFIELD(O, \"UPDATED\") TO T; "
        "NEXT; "
        "R = OBJFIELD(ROOT, \"ID\") & \" \" & OBJFIELD(ROOT, \"NAME\") & \" \" & OBJPOOL(ROOT); "
        // Without PATH the root has no name and a file only its own.
        "FTP \"s\" CD \"a\"; FTP \"s\" DIR BARE OBJECTS POOL \"BAREPOOL\"; "
        "OBJ GET BARE OBJECTS TO BARELIST; "
        "B = \"[\" & OBJFIELD(BARE, \"NAME\") & \"]\"; "
        "FOR O = LIST BARELIST; ADD OBJFIELD(O, \"NAME\") TO BARENAMES; NEXT;");
    EXPECT_EQ(Text("S1"), "OK");
    EXPECT_EQ(Text("R"), "DIR / DIRPOOL");
    // Each entry is parent>ID NAME SIZE MARK UPDATED. With PATH, files carry their full path but
    // directories only their own name. Directories have no size or time, which leaves the doubled
    // and trailing blanks, yet SET marks them too.
    EXPECT_EQ(interpreter.Lines("T"),
              "/>FILE /x 2 m 2001-03-04 00:00:00|/>DIR a  m |a>FILE /a/y 0 m 2001-03-04 00:00:00|"
              "a>DIR b  m |b>FILE /a/b/z 0 m 2001-03-04 00:00:00");
    EXPECT_EQ(Text("B"), "[]");
    // Without RECURSIVE the directory "b" beside "y" gets no object.
    EXPECT_EQ(interpreter.Lines("BARENAMES"), "y");
}

TEST_P(FtpStatementsTest, TransfersAndDirectoryStatements) {
    ASSERT_NE(server.Port(), 0);
    // The empty lines and the last line end show whether a TEXT transfer there and back keeps each
    // line.
    const std::string text = "alpha\n\n\nomega\n";
    const std::string textFile = local.Write("t.txt", text);
    const std::string copy = local.Path("new/dir/t.txt");
    // The order matters: after the rename and the delete, "d" still holds "u.txt" and "empty.txt",
    // so the plain REMOVEDIR must fail and only ALL can remove it. CD "/" leaves the directory
    // first. NOTHING is never set, and sending it still succeeds.
    Run("ADD \"one\" TO V; ADD \"\" TO V; ADD \"three\" TO V; "
        "FTP \"s\" MAKEDIR \"d\" STATUS S1; FTP \"s\" CD \"d\" STATUS S2; "
        "FTP \"s\" GETCD WHERE STATUS S3; "
        "FTP \"s\" PUT VAR V TO \"v.txt\" STATUS S4; FTP \"s\" GET VAR W FROM \"v.txt\" STATUS S5; "
        "FTP \"s\" PUT VAR NOTHING TO \"empty.txt\" STATUS S6; "
        "FTP \"s\" PUT FILE \"" +
        textFile +
        "\" TO \"t.txt\" TEXT STATUS S7; "
        "FTP \"s\" GET FILE \"" +
        copy +
        "\" FROM \"t.txt\" TEXT MAKEDIR STATUS S8; "
        "FTP \"s\" RENAME \"t.txt\" TO \"u.txt\" STATUS S9; "
        "FTP \"s\" DELETE \"v.txt\" STATUS S10; "
        "FTP \"s\" CD \"/\"; FTP \"s\" REMOVEDIR \"d\" STATUS S11; "
        "FTP \"s\" REMOVEDIR \"d\" ALL STATUS S12;");
    // S11 is left out because its statement has to fail.
    for (const char* status :
         {"S", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10", "S12"}) {
        EXPECT_EQ(Text(status), "OK") << status;
    }
    EXPECT_EQ(Text("WHERE"), "/d");
    EXPECT_EQ(interpreter.Lines("W"), "one||three");
    EXPECT_EQ(local.Read("new/dir/t.txt"), text);
    // Only the reply code is compared, since the words after it are the server's own.
    EXPECT_EQ(Text("S11").substr(0, 4), "550 ");
    EXPECT_FALSE(served.Exists("d"));
}

TEST_P(FtpStatementsTest, FailuresReachStatus) {
    ASSERT_NE(server.Port(), 0);
    served.Write("x", "x");
    // A folder that MAKEDIR cannot make fails the transfer that follows.
    const std::string blocking = local.Write("plain", "a file where a folder must go");
    // The last DISCONNECT names a session that never was and has no STATUS; it must not fail the
    // script, as Run expects 0.
    Run("ADD \"old\" TO W; FTP \"s\" GET VAR W FROM \"missing.txt\" STATUS S1; "
        "FTP \"s\" PUT VAR W TO \"no/such/folder.txt\" STATUS S7; "
        "FTP \"s\" GET FILE \"" +
        blocking +
        "/sub/m.txt\" FROM \"x\" MAKEDIR STATUS S8; "
        "FTP \"s\" GET FILE \"" +
        local.Path("m.txt") +
        "\" FROM \"missing.txt\" STATUS S2; "
        "FTP \"s\" PUT FILE \"" +
        local.Path("none.txt") +
        "\" TO \"x\" STATUS S3; "
        "FTP \"s\" REMOVEDIR \"\" STATUS S4; FTP \"s\" REMOVEDIR \" \" ALL STATUS S9; "
        "FTP \"other\" DIR V STATUS S5; "
        "FTP \"s\" DISCONNECT; FTP \"s\" CD \"/\" STATUS S6; FTP \"never\" DISCONNECT;");
    EXPECT_EQ(Text("S1").substr(0, 4), "550 ");
    // The failed GET emptied W, so the PUT after it sends nothing and fails for its missing
    // folder.
    EXPECT_EQ(interpreter.Lines("W"), "");
    EXPECT_EQ(Text("S2").substr(0, 4), "550 ");
    // The words for a missing local file are left open; the status must only be neither "OK" nor
    // empty.
    EXPECT_NE(Text("S3"), "OK");
    EXPECT_NE(Text("S3"), "");
    // A name that is empty or only blanks is refused with the statement's own message, with or
    // without ALL, not with a reply code.
    EXPECT_EQ(Text("S4"), "Cannot remove empty directory name");
    EXPECT_EQ(Text("S9"), "Cannot remove empty directory name");
    EXPECT_EQ(Text("S5"), "FTP not connected");
    EXPECT_EQ(interpreter.Lines("V"), "");
    EXPECT_EQ(Text("S6"), "FTP not connected");
    EXPECT_EQ(Text("S7").substr(0, 4), "550 ");
    // "plain" is a file, so no folder can be made below it. The status is the system's text for
    // that error, not one from the server.
    EXPECT_EQ(Text("S8"), std::strerror(ENOTDIR));
}

// Without PORT, or with a port that is not above 0, CONNECT reaches the standard FTP port.
TEST(FtpStatements, WithoutAPortTheStandardFtpPortIsUsed) {
    for (const char* port : {"", " PORT \"0\"", " PORT \"-1\""}) {
        const LoopbackListener host(21);
        // Ports below 1024 often need special rights, so the test is skipped rather than failed
        // where 21 cannot be had.
        if (!host.IsListening()) {
            GTEST_SKIP() << "port 21 is taken or may not be opened here";
        }
        bool accepted = false;
        // The host already listens, so the script may connect before this thread runs. The thread
        // is needed because Evaluate blocks until the connection is closed.
        std::thread serving([&host, &accepted] { accepted = host.AcceptAndClose(10000); });
        InterpreterCoreScript script;
        const std::string status = script.Evaluate(
            std::string("FTP \"s\" CONNECT \"127.0.0.1\" USERID \"u\"") + port + " STATUS S;", "S");
        // Joining first makes it certain that the thread has finished writing accepted before it
        // is read, and that host is no longer in use when the round ends.
        serving.join();
        EXPECT_TRUE(accepted) << port;
        EXPECT_EQ(status, "FTP server closed the connection") << port;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpStatementsTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& mode) {
                             // The names replace the bare indexes in the test names, so a failure
                             // shows its mode.
                             return mode.param ? "Passive" : "Active";
                         });

}  // namespace
