/*
 * Tests the EXTERNAL statements with two interpreters that talk over a loopback port. The
 * exporter's script, run in SetUp, opens groups of object fields. The linker then connects to
 * them, reads and writes fields, or receives pushed values. Each test runs one long script whose
 * statements build on one another and leave their results in variables, which are checked after
 * the run. The last part of the way, from a pushed value to a linked object field, needs the
 * script to go on running statements.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"
#include "support/FreeLoopbackPort.h"

namespace {

// One script exports a group; its run stays open, so its server goes on serving while a
// second script links to it.
class ExternalStatementsTest : public testing::Test {
protected:
    void SetUp() override {
        // Group "g" holds a field that links may update and one they may only read. "shut" is
        // never opened, "free" is opened without a password, and "closed" is opened and closed
        // again. The ports "-1", given before the first group opens, and "1", given after, must
        // not move the server, since the tests still connect to the first port.
        const std::string script =
            "OBJ CREATE O SET FIELD \"A\" TO \"x\"; "
            "OBJ EXTERNAL O FIELD \"A\" GROUP \"g\" UPDATE; "
            "OBJ EXTERNAL O FIELD \"ro\" GROUP \"g\"; "
            "OBJ EXTERNAL O FIELD \"hidden\" GROUP \"shut\"; "
            "OBJ EXTERNAL O FIELD \"open\" GROUP \"free\"; "
            "OBJ EXTERNAL O FIELD \"gone\" GROUP \"closed\"; "
            "EXTERNAL PORT \"" +
            std::to_string(port) +
            "\"; EXTERNAL PORT \"-1\"; EXTERNAL OPEN GROUP \"g\" PASSWORD \"pw\" STATUS S; "
            "EXTERNAL OPEN GROUP \"free\"; EXTERNAL PORT \"1\"; "
            "EXTERNAL OPEN GROUP \"closed\"; EXTERNAL CLOSE GROUP \"closed\";";
        // S is the status of opening "g" alone. A failed assertion here keeps the test body from
        // running.
        ASSERT_EQ(exporter.Evaluate(script, "S"), "OK");
    }

    // The options go in as they are, so a caller that wants to see the outcome must put STATUS
    // among them. The closing "; " lets the next statement follow directly.
    std::string Connect(const char* link, const char* options) {
        return "EXTERNAL LINK \"" + std::string(link) + "\" CONNECT \"127.0.0.1\" PORT \"" +
               std::to_string(port) + "\" " + options + "; ";
    }

    // Members are destroyed in reverse order, so the linker and its links go before the exporter
    // that serves them.
    int port = FreeLoopbackPort();
    InterpreterCoreScript exporter;
    InterpreterCoreScript linker;
};

// Every list a statement fills loses the lines it had.
TEST_F(ExternalStatementsTest, LinkReadsAndWritesTheExportedFields) {
    // Group, link and field names match in either case, and blanks around a link name do not
    // count: "G" finds "g" and " l " finds "l". N and M are set to "x" before reads on the closed
    // link, to show that a failed GET empties its list too. The temporary string lives until Run
    // returns, so its c_str() stays valid.
    ASSERT_EQ(linker.Run(("ADD \"old\" TO F; ADD \"old\" TO V; ADD \"old\" TO G; " +
                          Connect("l", "GROUP \"G\" PASSWORD \"pw\" UPDATE FIELDS F STATUS S1") +
                          "C1 = EXTERNALLINK(\" l \"); "
                          "EXTERNAL LINK \"l\" SET FIELD \"A\" IN \"y\" APPEND STATUS S2; "
                          "EXTERNAL LINK \"l\" GET FIELD \"a\" IN V STATUS S3; "
                          "ADD \"p\" TO W; ADD \"q\" TO W; "
                          "EXTERNAL LINK \"l\" SET FIELD \"A\" IN LIST(W) STATUS S6; "
                          "EXTERNAL LINK \"l\" GET FIELD \"A\" IN R; "
                          "EXTERNAL LINK \"l\" SET FIELD \"ro\" IN \"z\" STATUS S4; "
                          "EXTERNAL LINK \"l\" GET FIELDS IN G STATUS S7; N = \"x\"; "
                          "EXTERNAL LINK \"l\" DISCONNECT; C2 = EXTERNALLINK(\"l\"); "
                          "EXTERNAL LINK \"l\" GET FIELDS IN N STATUS S5; M = \"x\"; "
                          "EXTERNAL LINK \"l\" GET FIELD \"A\" IN M STATUS S8;")
                             .c_str()),
              0)
        << linker.message.GetText();
    EXPECT_EQ(linker.Variable("S1").GetText(), "OK");
    // Just the fields of group "g" are listed, with their names in upper case, though one was
    // exported as "ro".
    EXPECT_EQ(linker.Lines("F"), "A|RO");
    EXPECT_EQ(linker.Variable("C1").GetText(), "TRUE");
    EXPECT_EQ(linker.Variable("S2").GetText(), "OK");
    // The field held "x" and APPEND added "y" as a second line. The later SET without APPEND
    // replaces both lines, so R is "p|q".
    EXPECT_EQ(linker.Lines("V"), "x|y");
    EXPECT_EQ(linker.Variable("S3").GetText(), "OK");
    EXPECT_EQ(linker.Variable("S6").GetText(), "OK");
    EXPECT_EQ(linker.Lines("R"), "p|q");
    // A link made with UPDATE is not enough: the field must have been exported with UPDATE as
    // well.
    EXPECT_EQ(linker.Variable("S4").GetText(), "Update of external field 'ro' not allowed");
    EXPECT_EQ(linker.Lines("G"), "A|RO");
    EXPECT_EQ(linker.Variable("S7").GetText(), "OK");
    EXPECT_EQ(linker.Variable("C2").GetText(), "FALSE");
    EXPECT_EQ(linker.Variable("S5").GetText(), "External link named 'l' not found");
    EXPECT_EQ(linker.Lines("N"), "");
    EXPECT_EQ(linker.Variable("S8").GetText(), "External link named 'l' not found");
    EXPECT_EQ(linker.Lines("M"), "");
}

TEST_F(ExternalStatementsTest, FailuresReachStatus) {
    ASSERT_EQ(linker.Run(("ADD \"old\" TO V; ADD \"old\" TO W; ADD \"old\" TO F; " +
                          Connect("a", "GROUP \"g\" PASSWORD \"PW\" STATUS S1") +
                          Connect("b", "GROUP \"shut\" STATUS S2") +
                          Connect("g", "GROUP \"closed\" STATUS S11") +
                          Connect("c", "GROUP \"g\" PASSWORD \"pw\" STATUS S3") +
                          Connect("f", "GROUP \"free\" UPDATE FIELDS D STATUS S8") +
                          "EXTERNAL LINK \"c\" SET FIELD \"A\" IN \"q\" STATUS S4; "
                          "EXTERNAL LINK \"d\" FIELD \"A\" STATUS S5; "
                          "EXTERNAL LINK \"d\" GET FIELD \"A\" IN V STATUS S6; "
                          "EXTERNAL LINK \"d\" GET FIELDS IN W STATUS S9; "
                          "EXTERNAL LINK \"d\" SET FIELD \"A\" IN \"q\" STATUS S10; "
                          "EXTERNAL PORT \"" +
                          std::to_string(port) +
                          "\"; "
                          "EXTERNAL LINK \"e\" CONNECT \"localhost\" PORT \"" +
                          std::to_string(port) + "\" FIELDS F STATUS S7;")
                             .c_str()),
              0)
        << linker.message.GetText();
    // Unlike group names, passwords are compared with their case: "PW" does not open what "pw"
    // does.
    EXPECT_EQ(linker.Variable("S1").GetText(), "Illegal groupname/password combination");
    // Neither a group never opened nor one closed again takes links.
    for (const char* status : {"S2", "S11"}) {
        EXPECT_EQ(linker.Variable(status).GetText(),
                  "Illegal answer to connect request received from host")
            << status;
    }
    EXPECT_EQ(linker.Variable("S3").GetText(), "OK");
    // Field "A" was exported with UPDATE and S3 shows the link is up, so the refusal comes from
    // the link's missing UPDATE alone.
    EXPECT_EQ(linker.Variable("S4").GetText(), "Link not connected in UPDATE mode");
    // Link "d" was never connected. The FIELD statement answers with the name in upper case, while
    // GET and SET say only that the link is not connected.
    EXPECT_EQ(linker.Variable("S5").GetText(), "External link 'D' is not connected to any server");
    EXPECT_EQ(linker.Variable("S6").GetText(), "Link not connected");
    EXPECT_EQ(linker.Variable("S9").GetText(), "Link not connected");
    // A refused CONNECT empties its FIELDS list just as a failed GET does, so "old" is gone from
    // all three.
    EXPECT_EQ(linker.Lines("V") + linker.Lines("W") + linker.Lines("F"), "");
    EXPECT_EQ(linker.Variable("S10").GetText(), "Link not connected");
    // The linker takes the exporter's port number as its own just before this CONNECT, so
    // "localhost" at that port counts as itself. The links above are made before that.
    EXPECT_EQ(linker.Variable("S7").GetText(), "Cannot proform external link to current instance");
    // A group opened without a password takes a link that gives none.
    EXPECT_EQ(linker.Variable("S8").GetText(), "OK");
    EXPECT_EQ(linker.Lines("D"), "OPEN");
}

// A link's port of 0 or less is the group server's standard port, this run's own here, which the
// link refuses before it connects; a port beyond 65535 is refused.
TEST(ExternalLinkPort, APortOfZeroOrLessIsTheStandardOne) {
    InterpreterCoreScript script;
    ASSERT_EQ(script.Run("EXTERNAL LINK \"a\" CONNECT \"localhost\" PORT \"0\" STATUS S1; "
                         "EXTERNAL LINK \"b\" CONNECT \"localhost\" PORT \"-1\" STATUS S2; "
                         "EXTERNAL LINK \"c\" CONNECT \"localhost\" PORT \"65536\" STATUS S3;"),
              0)
        << script.message.GetText();
    // This script names no port of its own, so being told that it would link to itself shows that
    // 0 and -1 both became the standard port.
    for (const char* status : {"S1", "S2"}) {
        EXPECT_EQ(script.Variable(status).GetText(),
                  "Cannot proform external link to current instance")
            << status;
    }
    EXPECT_EQ(script.Variable("S3").GetText(), "PORT \"65536\" is not a whole number up to 65535");
}

TEST_F(ExternalStatementsTest, PushedValuesReachTheLinkedObjectFields) {
    // The value travels from the exporter's field "A" over link "l" into the local group "mine",
    // and from there, under the name "A", into the field "local" of M. The link needs no UPDATE to
    // receive. The loop looks up to 20 times and leaves as soon as "x" is there; if it never
    // comes, V keeps the last value read and the check below fails.
    ASSERT_EQ(linker.Run((Connect("l", "GROUP \"g\" PASSWORD \"pw\" STATUS S1") +
                          "OBJ CREATE M; OBJ LINK M FIELD \"local\" GROUP \"mine\" NAME \"A\"; "
                          "EXTERNAL LINK \"l\" FIELD \"A\" GROUP \"mine\" STATUS S2; "
                          // The sign-on's values come between statements, after the CONNECT.
                          "FOR I = 1 TO 20; V = OBJFIELD(M, \"local\"); "
                          "IF V = \"x\" THEN EXITFOR; SLEEP 1; NEXT;")
                             .c_str()),
              0)
        << linker.message.GetText();
    EXPECT_EQ(linker.Variable("S2").GetText(), "OK");
    EXPECT_EQ(linker.Variable("V").GetText(), "x");
}

}  // namespace
