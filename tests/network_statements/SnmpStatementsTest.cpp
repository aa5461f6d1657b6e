/*
 * Checks the SNMP and PING statements by running scripts and reading back their variables and the
 * objects they leave in the store. One fixture asks a spawned snmpd and compares walks with the
 * system's snmpwalk; the other lets the interpreter listen for traps on a port of its own and
 * sends them there. Objects stay readable after a script ends, but the next run begins with a new
 * environment, so a test must read its results before it runs another script.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datastores/objects/ObjectLines.h"
#include "datastores/objects/ObjectStoreLock.h"
#include "datastores/objects/ObjectStoreState.h"
#include "engine/InterpreterCoreScript.h"
#include "network/statements/SnmpStatements.h"
#include "network_statements/SnmpAgentProcess.h"
#include "support/ProgramRun.h"
#include "support/SnmpTrapSender.h"
#include "support/TempDirectory.h"

namespace {

// The identifier of the system description, whose value the agent's configuration sets to
// kDescription.
constexpr const char* kSysDescr = ".1.3.6.1.2.1.1.1.0";

// GoogleTest builds the fixture anew for each test, so each has its own agent, port and
// interpreter.
class SnmpStatementsTest : public testing::Test {
protected:
    // The script after an agent object A for the test's agent.
    std::string Run(const std::string& statements) {
        // Each run makes a new A without children, so child counts start from nothing. The result
        // is whatever the statements leave in the script's variable S.
        const std::string script =
            "SNMP INIT AGENT A IPADDR \"" + agent.Address() + "\"; " + statements;
        EXPECT_EQ(interpreter.Run(script.c_str()), 0) << interpreter.message.GetText();
        return interpreter.Variable("S").GetText().GetText();
    }

    ObjectStore& Store() { return interpreter.Environment().Family<ObjectStoreState>().GetStore(); }

    // The variable holds the object's id as text, so the way leads from the name to the id and
    // from there to the field.
    std::string Field(const char* variable, const char* field) {
        TextString text;
        Store().GetFieldText(ObjectStore::IdFromText(interpreter.Variable(variable).GetText()),
                             field, text);
        return text.GetText();
    }

    // The OID fields of the agent's children, in order.
    std::vector<std::string> ChildObjectIds(const char* variable) {
        // The variable must name an existing object, as its children are read straight from the
        // pointer found.
        std::vector<std::string> ids;
        const StoreObject* parent =
            Store().FindObject(ObjectStore::IdFromText(interpreter.Variable(variable).GetText()));
        for (const StoreObject* child = parent->GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            ids.push_back(FirstLineOf(child->FindField("OID")).GetText());
        }
        return ids;
    }

    // The identifiers the system's snmpwalk reads under the prefix.
    std::vector<std::string> SystemWalk(const std::string& prefix) {
        const ProgramRun walk =
            RunProgram(directory, "/usr/bin/snmpwalk",
                       {"snmpwalk", "-v1", "-c", "vantel", "-On", agent.Address(), prefix});
        std::vector<std::string> ids;
        std::istringstream lines(walk.out);
        std::string line;
        while (std::getline(lines, line)) {
            // With -On a result line starts with its numeric identifier, as in ".1.3.6.1.2.1.1.1.0
            // = STRING: ...", and the cut at the first blank keeps that alone. Further lines of a
            // value that spans several do not start with a dot and are passed over.
            if (line.rfind(".", 0) == 0) {
                ids.push_back(line.substr(0, line.find(' ')));
            }
        }
        return ids;
    }

    // The order matters: agent is built from directory, so it must be declared after it, and is
    // then stopped before directory is destroyed.
    TempDirectory directory;
    SnmpAgentProcess agent{directory};
    InterpreterCoreScript interpreter;
};

// One GET asks for a good, an unknown and a malformed identifier. The statement still ends with
// OK, because each failure is told in the STATUS of its own field.
TEST_F(SnmpStatementsTest, GetWritesEachVariableWithItsOwnStatus) {
    ASSERT_TRUE(agent.IsServing());
    EXPECT_EQ(Run(std::string("SNMP INIT A FIELD F OID \"") + kSysDescr +
                  "\"; SNMP INIT A FIELD U OID \"1.1.99.0\"; SNMP INIT A FIELD B OID \"1.x\";"
                  " SNMP GET A STATUS S;"),
              "OK");
    EXPECT_EQ(Field("F", "STATUS"), "OK");
    EXPECT_EQ(Field("F", "TYPE"), "CHAR");
    EXPECT_EQ(Field("F", "VALUE"), SnmpAgentProcess::kDescription);
    EXPECT_TRUE(
        std::regex_match(Field("F", "TIME"), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << Field("F", "TIME");
    // Without a leading dot an identifier lies below mib-2.
    EXPECT_EQ(Field("U", "STATUS"),
              "SNMP AGENT error in field 1.1.99.0: The requested operation identified an unknown "
              "variable");
    // The message quotes the name as the script wrote it. A name that cannot be converted is never
    // asked for, so its TYPE stays empty.
    EXPECT_EQ(Field("B", "STATUS"),
              "Error converting SNMP field name '1.x': The field name format is invalid");
    EXPECT_EQ(Field("B", "TYPE"), "");
}

TEST_F(SnmpStatementsTest, AgentObjectsAndTheirDefaults) {
    ASSERT_TRUE(agent.IsServing());
    // E gives IN 0 beside a pool and is found in that pool below, so 0 counts as no parent.
    Run("SNMP INIT AGENT D TIMEOUT 0 STATUS S; SNMP INIT AGENT E POOL \"mine\" CONTEXT \"c\""
        " TIMEOUT 50 RETRY 2 IN 0;");
    EXPECT_EQ(Store().PoolNameOf(ObjectStore::IdFromText(interpreter.Variable("D").GetText())),
              "SNMP-AGENTS");
    EXPECT_EQ(Field("D", "CONTEXT"), "vantel");
    // A TIMEOUT of 0 is kept like one not given. The two fields joined are empty only if each of
    // them is.
    EXPECT_EQ(Field("D", "TIMEOUT") + Field("D", "RETRY"), "");
    EXPECT_EQ(Field("E", "ID") + "|" + Field("E", "CONTEXT") + "|" + Field("E", "TIMEOUT") + "|" +
                  Field("E", "RETRY"),
              "SNMPAGENT|c|50|2");
    EXPECT_EQ(Store().PoolNameOf(ObjectStore::IdFromText(interpreter.Variable("E").GetText())),
              "mine");
    // The STATUS clause of INIT AGENT reaches no later statement, not even one that reports a
    // status where its own clause is left out.
    EXPECT_EQ(Run("S = \"x\"; SNMP INIT AGENT D STATUS S; SNMP RENAME \"NONE\" TO \"N\";"), "x");
}

// The expected identifiers are read with snmpwalk at run time, as what an agent holds below this
// prefix depends on the system it runs on.
TEST_F(SnmpStatementsTest, WalkReadsWhatTheSystemWalkReadsAndUpdatesItsObjects) {
    ASSERT_TRUE(agent.IsServing());
    const std::vector<std::string> system = SystemWalk(".1.3.6.1.2.1.1");
    // More than two are needed, so that MAX 2 really cuts the walk short and begin() + 2 stays
    // inside the vector.
    ASSERT_GT(system.size(), 2u);
    // The second walk has to find the objects of the first and update them; if it added its own, A
    // would have four children instead of two.
    EXPECT_EQ(Run("SNMP WALK A PREFIX \".1.3.6.1.2.1.1\" MAX 2 STATUS S;"
                  " SNMP WALK A PREFIX \".1.3.6.1.2.1.1\" MAX 2 STATUS S;"),
              "OK");
    EXPECT_EQ(ChildObjectIds("A"), std::vector<std::string>(system.begin(), system.begin() + 2));
    // Variables of other kinds before the results do not hide them from a later walk.
    EXPECT_EQ(Run("SNMP INIT A FIELD F OID \"1.1.5.0\"; OBJ SET F FIELD \"ID\" TO \"OTHER\";"
                  " SNMP WALK A PREFIX \".1.3.6.1.2.1.1\" STATUS S;"
                  " SNMP WALK A PREFIX \".1.3.6.1.2.1.1\" STATUS S;"),
              "OK");
    // F was made first and keeps its place and its short identifier. The two full walks add each
    // walked identifier once, so the list is F followed by the system's list.
    std::vector<std::string> expected{"1.1.5.0"};
    expected.insert(expected.end(), system.begin(), system.end());
    EXPECT_EQ(ChildObjectIds("A"), expected);
    // Of two variables with a walked identifier the first gets the result, the other stays.
    EXPECT_EQ(Run(std::string("SNMP INIT A FIELD F OID \"") + kSysDescr +
                  "\"; SNMP INIT A FIELD G OID \"" + kSysDescr +
                  "\"; SNMP WALK A PREFIX \".1.3.6.1.2.1.1\" STATUS S;"),
              "OK");
    EXPECT_EQ(Field("F", "VALUE"), SnmpAgentProcess::kDescription);
    EXPECT_EQ(Field("G", "STATUS"), "");
    // F takes the place of one walked object and G comes on top. With 10 identifiers the walk adds
    // 9, and F and G make 11.
    EXPECT_EQ(ChildObjectIds("A").size(), system.size() + 1);
    // A leaf as prefix: its get-next lies outside, so nothing is added.
    EXPECT_EQ(Run(std::string("SNMP WALK A PREFIX \"") + kSysDescr + "\" STATUS S;"), "OK");
    EXPECT_TRUE(ChildObjectIds("A").empty());
}

TEST_F(SnmpStatementsTest, FailuresEndAsStatus) {
    ASSERT_TRUE(agent.IsServing());
    // Nothing is bound to this port, so requests to C get no answer; the small TIMEOUT and the
    // single RETRY keep the wait short.
    const int closedPort = FreeLoopbackPort(SOCK_DGRAM);
    const std::string closed =
        "SNMP INIT AGENT C IPADDR \"127.0.0.1:" + std::to_string(closedPort) +
        "\" TIMEOUT 200 RETRY 1; ";
    EXPECT_EQ(Run(closed + std::string("SNMP INIT C FIELD F OID \"") + kSysDescr +
                  "\"; SNMP GET C STATUS S;"),
              "OK");
    EXPECT_EQ(Field("F", "STATUS"), "Error accessing SNMP agent: Timeout");
    // A walk without a reply has no field that could carry the failure, so the statement's own
    // status tells it, in the words that GET put into F above.
    EXPECT_EQ(Run(closed + "SNMP WALK C PREFIX \"1\" STATUS S;"),
              "Error accessing SNMP agent: Timeout");
    EXPECT_EQ(Run("SNMP WALK A PREFIX \"1..2\" STATUS S;"), "The field name format is invalid");
    // A field of an agent that does not exist is not made: its variable keeps its value.
    EXPECT_EQ(Run("F = \"kept\"; SNMP INIT 999999 FIELD F OID \"1.1\"; SNMP GET 999999 STATUS S;"),
              "SNMP agent object does not exist");
    EXPECT_EQ(interpreter.Variable("F").GetText().GetText(), std::string("kept"));
    // F is a variable below A and not an agent, so its ID is not the label that GET looks for.
    EXPECT_EQ(Run("SNMP INIT A FIELD F; SNMP GET F STATUS S;"),
              "SNMP agent object ID field not set to SNMPAGENT");
    // rfind with position 0 looks only at the start, so a result of 0 means that the status begins
    // with this text. What follows the colon is left open. Names below .invalid are reserved and
    // never resolve.
    EXPECT_EQ(Run("SNMP INIT AGENT H IPADDR \"no.such.host.invalid\"; SNMP GET H STATUS S;")
                  .rfind("Cannot open SNMP session to agent: ", 0),
              0u);
    // Without an address no agent is asked, not even the local one.
    EXPECT_EQ(Run("SNMP INIT AGENT H; SNMP GET H STATUS S;"),
              "Cannot open SNMP session to agent: Unknown host");
}

TEST_F(SnmpStatementsTest, LabelsRenameFieldsAndKinds) {
    ASSERT_TRUE(agent.IsServing());
    // A was made before the rename and still carries SNMPAGENT, while GET now asks for ROUTER. R,
    // made after it, gets the new label. The label is found although the script writes its name in
    // small letters.
    EXPECT_EQ(Run("SNMP RENAME \"snmpagent\" TO \"ROUTER\" STATUS S; SNMP INIT AGENT R;"
                  " SNMP GET A STATUS S;"),
              "SNMP agent object ID field not set to ROUTER");
    EXPECT_EQ(Field("R", "ID"), "ROUTER");
    EXPECT_EQ(Run("SNMP RENAME \"XYZ\" TO \"Q\" STATUS S; SNMP INIT AGENT R;"),
              "Undefined SNMP label name: XYZ");
    // The rename to ROUTER ended with its run, and the unknown name changed nothing, so R has the
    // built-in label.
    EXPECT_EQ(Field("R", "ID"), "SNMPAGENT");
    // DEFAULT undoes the rename within the same run, so GET stores the value under VALUE again.
    EXPECT_EQ(Run("SNMP RENAME \"VALUE\" TO \"V\"; SNMP DEFAULT; SNMP INIT A FIELD F OID \"" +
                  std::string(kSysDescr) + "\"; SNMP GET A STATUS S;"),
              "OK");
    EXPECT_EQ(Field("F", "VALUE"), SnmpAgentProcess::kDescription);
}

// Traps arrive while the run's environment lives: after the script has started the task.
class SnmpTrapStatementsTest : public testing::Test {
protected:
    // The trap task must listen on the port that sender uses, so the variable has to be set before
    // a script starts the task.
    void SetUp() override { setenv("FRELK_SNMP_TRAP_PORT", std::to_string(port).c_str(), 1); }
    void TearDown() override { unsetenv("FRELK_SNMP_TRAP_PORT"); }

    std::string Evaluate(const std::string& script) { return interpreter.Evaluate(script, "S"); }
    SnmpStatements& Statements() { return interpreter.Environment().Family<SnmpStatements>(); }
    ObjectStore& Store() { return interpreter.Environment().Family<ObjectStoreState>().GetStore(); }
    int CountTraps(const char* pool) {
        // The trap task can add objects while a test polls, so the count is taken under the
        // store's lock.
        ObjectStoreLock lock(Store());
        return Store().CountPoolObjects(pool, nullptr, nullptr);
    }
    std::string Field(int32_t id, const char* field) {
        TextString text;
        Store().GetFieldText(id, field, text);
        return text.GetText();
    }

    // sender is built from directory and port, so both must be declared before it.
    TempDirectory directory;
    int port = FreeLoopbackPort(SOCK_DGRAM);
    SnmpTrapSender sender{directory, port};
    InterpreterCoreScript interpreter;
};

TEST_F(SnmpTrapStatementsTest, TrapsBecomeObjectsThatTheFunctionHandsOut) {
    // With no trap waiting the function gives FALSE. On the next line a second START, while the
    // task already runs, ends with OK as well.
    EXPECT_EQ(Evaluate("S = SNMPTRAP;"), "FALSE");
    EXPECT_EQ(Evaluate("SNMP TRAP START STATUS S; SNMP TRAP START STATUS S;"), "OK");
    // A NULL value has no kind: it is left out and uses up no number.
    ASSERT_TRUE(sender.Send({".1.3.6.1.4.1.99.1", "s", "hello", ".1.3.6.1.4.1.99.5", "n", "",
                             ".1.3.6.1.4.1.99.2", "x", "0aff"}));
    // 4294967295 is the largest unsigned 32-bit number; read as a signed one it would come out as
    // -1.
    ASSERT_TRUE(sender.SendVersion1({".1.3.6.1.4.1.99.3", "u", "4294967295"}));
    // UDP gives the sender no sign that a trap was taken in, so the test waits for the stored
    // objects before it asks for them.
    ASSERT_TRUE(EventuallyTrue([this] { return CountTraps("SNMP-TRAPS") == 2; }));

    const int32_t first = Statements().NextTrap();
    // VARCOUNT is 4: a version 2 trap leads with the up time and its own identifier, then come
    // "hello" and the two bytes. The NULL between them is not counted.
    EXPECT_EQ(Field(first, "ID") + "|" + Field(first, "CONTEXT") + "|" + Field(first, "IPADDR") +
                  "|" + Field(first, "STATUS") + "|" + Field(first, "VARCOUNT"),
              "SNMPTRAP|vantel|127.0.0.1|OK|4");
    EXPECT_EQ(Field(first, "OID1") + " " + Field(first, "TYPE1"), ".1.3.6.1.2.1.1.3.0 INTEGER");
    EXPECT_EQ(Field(first, "VALUE2"), ".1.3.6.1.4.1.99.0.1");
    EXPECT_EQ(Field(first, "OID3") + " " + Field(first, "TYPE3") + " " + Field(first, "VALUE3"),
              ".1.3.6.1.4.1.99.1 CHAR hello");
    // The third variable sent has number 4, not 5, because the NULL took none. Its hexadecimal
    // "0aff" is kept as the raw bytes 0A and FF.
    EXPECT_EQ(Field(first, "OID4") + " " + Field(first, "TYPE4") + " " + Field(first, "VALUE4"),
              ".1.3.6.1.4.1.99.2 CHAR \x0A\xFF");
    const int32_t second = Statements().NextTrap();
    // A version 1 trap leads with the identifier its enterprise and specific number make.
    EXPECT_EQ(
        Field(second, "CONTEXT") + "|" + Field(second, "VALUE2") + "|" + Field(second, "VALUE3"),
        "public|.1.3.6.1.4.1.99.0.5|4294967295");
    // Each trap is handed out once; 0 tells that none is left.
    EXPECT_EQ(Statements().NextTrap(), 0);
}

// Whether a UDP socket of another program could take the port.
bool UdpPortIsFree(int port) {
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The zeroed address stands for all local IPv4 addresses, and no address reuse is asked for,
    // so the bind fails if another socket holds the port on even one of them.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool bound =
        ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return bound;
}

TEST_F(SnmpTrapStatementsTest, StopLetsGoOfTheTrapPort) {
    // The run's environment, and its trap task, stay until the next run.
    EXPECT_EQ(Evaluate("SNMP TRAP START STATUS S;"), "OK");
    EXPECT_FALSE(UdpPortIsFree(port));
    // The new run first ends the task of the run before, or its own START would find the port
    // taken. STOP must then free the port although this run's environment still lives.
    EXPECT_EQ(Evaluate("SNMP TRAP START STATUS S; SNMP TRAP STOP;"), "OK");
    EXPECT_TRUE(UdpPortIsFree(port));
}

TEST_F(SnmpTrapStatementsTest, TheFunctionHandsOutATrapThatComesWhileTheScriptRuns) {
    // Traps go out until the script has ended: those sent before the task listens are lost.
    std::atomic<bool> ended{false};
    std::thread sending([this, &ended] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            sender.Send({});
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // T is FALSE until a trap has come and its object's id from then on. The script asks at most
    // 31 times: once before the loop and once after each of its 30 sleeps.
    const std::string id = Evaluate(
        "SNMP TRAP START STATUS S; T = SNMPTRAP; "
        "FOR I = 1 TO 30; IF T <> FALSE THEN EXITFOR; SLEEP 1; T = SNMPTRAP; NEXT; "
        "S = OBJFIELD(T, \"ID\");");
    ended = true;
    // The thread uses ended and the fixture's sender, so it must be over before the test's body
    // returns.
    sending.join();
    EXPECT_EQ(id, "SNMPTRAP");
}

TEST_F(SnmpTrapStatementsTest, DeletedTrapObjectsAreSkipped) {
    EXPECT_EQ(Evaluate("SNMP INIT TRAP POOL \"T\"; SNMP TRAP START STATUS S;"), "OK");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(sender.Send({}));
    }
    ASSERT_TRUE(EventuallyTrue([this] { return CountTraps("T") == 3; }));
    StoreObject* pool = Store().FindPool("T");
    const int32_t firstId = pool->GetFirstChild()->GetId();
    const int32_t lastId = pool->GetLastChild()->GetId();
    // The first object goes while its trap is still unread. NextTrap has to pass over it and give
    // the second, then the last, then 0.
    Store().DeleteObject(firstId, false, nullptr, nullptr);
    EXPECT_NE(Statements().NextTrap(), firstId);
    EXPECT_EQ(Statements().NextTrap(), lastId);
    EXPECT_EQ(Statements().NextTrap(), 0);
}

// MAX keeps the newest unread traps, also through a later INIT TRAP without it; RESET drops
// the unread ones.
TEST_F(SnmpTrapStatementsTest, TheMaximumKeepsTheNewestAndResetForgetsTheUnread) {
    // The hook runs before the STOP statement, while the task still listens, and holds the script
    // there until all three traps are stored.
    interpreter.Before(ActionClassId::SnmpStopAction, [this](ActionEnvironment&) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(sender.Send({}));
        }
        ASSERT_TRUE(EventuallyTrue([this] { return CountTraps("T") == 3; }));
    });
    // Of traps 1, 2 and 3 the maximum of 2 leaves 2 and 3 unread. A gets 2, RESET drops 3, and the
    // last SNMPTRAP gives FALSE.
    const std::string read = Evaluate(
        "SNMP INIT TRAP POOL \"T\" MAX 2; SNMP INIT TRAP POOL \"T\"; SNMP TRAP START STATUS S;"
        " SNMP TRAP STOP; A = SNMPTRAP; SNMP TRAP RESET; S = A & \" \" & SNMPTRAP;");
    // The maximum and RESET concern only the unread traps; all three objects stay in the pool.
    ASSERT_EQ(CountTraps("T"), 3);
    const int32_t secondId = Store().FindPool("T")->GetFirstChild()->GetNextSibling()->GetId();
    EXPECT_EQ(read, std::to_string(secondId) + " FALSE");
}

// A trap parent stays when a later INIT TRAP gives only a maximum.
TEST_F(SnmpTrapStatementsTest, TrapsBecomeChildrenOfTheObjectInitGives) {
    EXPECT_EQ(Evaluate("OBJ CREATE P; SNMP INIT TRAP IN P; SNMP INIT TRAP MAX 5; "
                       "SNMP TRAP START STATUS S;"),
              "OK");
    ASSERT_TRUE(sender.Send({}));
    const int32_t parent = std::atoi(interpreter.Variable("P").GetText().GetText());
    ASSERT_TRUE(EventuallyTrue([&] {
        ObjectStoreLock lock(Store());
        return Store().FindObject(parent)->GetChildCount() == 1;
    }));
    // The trap's object lies below P, so the default pool has got none.
    EXPECT_EQ(CountTraps("SNMP-TRAPS"), 0);
}

TEST(PingStatementTest, RepeatedEchoesToLoopbackAndAnUnknownHost) {
    InterpreterCoreScript interpreter;
    const auto start = std::chrono::steady_clock::now();
    // Three echoes have two pauses between them, which makes the two seconds checked below.
    EXPECT_EQ(interpreter.Evaluate("PING \"127.0.0.1\" REPEAT 3 PERIOD 0 OK K TIME T STATUS S;"
                                   " S = K & \" \" & S;",
                                   "S"),
              "3 OK");
    // A period that is not a positive number is a second between the echoes.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The average time of the replies, in whole milliseconds.
    EXPECT_TRUE(
        std::regex_match(interpreter.Variable("T").GetText().GetText(), std::regex(R"(\d+)")))
        << interpreter.Variable("T").GetText().GetText();
    // The 9 shows that a failed PING writes its count of 0 itself and does not leave the variable
    // as it was.
    EXPECT_EQ(interpreter.Evaluate("K = 9; PING \"no.such.host.invalid\" TIMEOUT 100 OK K STATUS S;"
                                   " S = K & \" \" & S;",
                                   "S"),
              "0 Invalid address or hostname");
}

}  // namespace
