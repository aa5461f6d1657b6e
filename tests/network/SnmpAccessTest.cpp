/*
 * Checks how SNMP values and identifiers become text, and how sessions read fields and walk
 * subtrees, against a fake agent in the same process. The agent gives a prepared answer whatever
 * it is asked, or counts its names upward without end. A walk must therefore decide from the
 * answers alone when to stop, and a request must match each answer to its field by name. The tests
 * compare values, exact error texts and the number of requests the agent saw.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "network/FakeSnmpAgent.h"
#include "network/snmp/SnmpAccess.h"
#include "network/snmp/SnmpAccessException.h"
#include "network/snmp/SnmpValue.h"

namespace {

using platform::SnmpBinding;

// Sets just the member that integer syntaxes use; a 64-bit counter has a member of its own,
// because its upper half does not fit a signed 64-bit integer.
SnmpBinding Integer(uint8_t syntax, int64_t value) {
    SnmpBinding binding;
    binding.syntax = syntax;
    binding.integer = value;
    return binding;
}

SnmpBinding Octets(uint8_t syntax, std::string bytes) {
    SnmpBinding binding;
    binding.syntax = syntax;
    binding.octets = std::move(bytes);
    return binding;
}

TEST(SnmpValueTest, ValuesBecomeTextsOfTheirKind) {
    SnmpBinding counter64;
    counter64.syntax = platform::kSnmpCounter64;
    counter64.counter64 = 18446744073709551615u;
    SnmpBinding objectId;
    objectId.syntax = platform::kSnmpObjectIdentifier;
    // The last arc is 2^32 - 1, the largest an arc can be, and must not turn negative in the text.
    objectId.objectId = {1, 3, 6, 4294967295u};
    struct Case {
        SnmpBinding binding;
        const char* text;
        int32_t kind;
        const char* type;
    };
    // The address is built with an explicit length, since its zero bytes would end a plain literal
    // after the first byte. The last row has a syntax without a conversion: it must give an empty
    // text and the undefined kind.
    const Case cases[] = {
        {Integer(platform::kSnmpInteger, -5), "-5", kSnmpSigned, "INTEGER"},
        {Integer(platform::kSnmpCounter32, 4294967295), "4294967295", kSnmpUnsigned, "INTEGER"},
        // A gauge of 2^31 and above is no negative number.
        {Integer(platform::kSnmpGauge32, 2147483648), "2147483648", kSnmpUnsigned, "INTEGER"},
        {Integer(platform::kSnmpTimeTicks, 12), "12", kSnmpUnsigned, "INTEGER"},
        {Integer(platform::kSnmpUnsigned32, 7), "7", kSnmpUnsigned, "INTEGER"},
        {counter64, "18446744073709551615", kSnmpHuge, "HUGE"},
        {Octets(platform::kSnmpOctetString, "a b"), "a b", kSnmpChar, "CHAR"},
        {objectId, ".1.3.6.4294967295", kSnmpChar, "CHAR"},
        {Octets(platform::kSnmpIpAddress, std::string("\x0A\0\0\x01", 4)), "10.0.0.1", kSnmpChar,
         "CHAR"},
        {Octets(platform::kSnmpBits, "\x81"), "\x81", kSnmpBinary, "BINARY"},
        {Octets(0x44, "opaque"), "", kSnmpUndefined, "UNDEFINED"},
    };
    for (const Case& c : cases) {
        // Both outputs start with values no case expects, so a conversion that leaves one
        // untouched is noticed.
        TextString text("old");
        int32_t kind = -1;
        ConvertSnmpValue(c.binding, text, kind);
        EXPECT_EQ(std::string(text.GetText()), c.text) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_STREQ(SnmpTypeName(kind), c.type) << c.text;
    }
}

TEST(SnmpValueTest, ObjectFieldsHoldBinaryValuesAsHexAndCharValuesAsTheyAre) {
    // Two upper-case digits per byte, with the leading zero kept: 0x0A gives "0A".
    EXPECT_STREQ(SnmpFieldValue(TextString("\x0A\xFF"), kSnmpBinary).GetText(), "0AFF");
    EXPECT_STREQ(SnmpFieldValue(TextString("\x0A\xFF"), kSnmpChar).GetText(), "\x0A\xFF");
}

TEST(SnmpValueTest, IdentifiersWithoutLeadingDotLieBelowMib2) {
    platform::SnmpObjectId arcs;
    ASSERT_TRUE(ParseSnmpObjectId(".1.3.6", arcs));
    EXPECT_EQ(arcs, (platform::SnmpObjectId{1, 3, 6}));
    // Without a leading dot the arcs are appended to .1.3.6.1.2.1, so 1.1.0 becomes
    // .1.3.6.1.2.1.1.1.0. With a leading dot they are taken as they stand.
    ASSERT_TRUE(ParseSnmpObjectId("1.1.0", arcs));
    EXPECT_EQ(SnmpObjectIdText(arcs), ".1.3.6.1.2.1.1.1.0");
    ASSERT_TRUE(ParseSnmpObjectId(".4294967295", arcs));
    std::string longest;
    // 128 arcs are the most an identifier may have; the list of bad ones adds a 129th. That list
    // also holds empty arcs, a name, a trailing blank and an arc one above 2^32 - 1.
    for (int i = 0; i < 128; ++i) {
        longest += ".1";
    }
    EXPECT_TRUE(ParseSnmpObjectId(longest.c_str(), arcs));
    for (const std::string& bad : {std::string(), std::string("."), std::string("1..2"),
                                   std::string("1."), std::string("sysDescr.0"), std::string(".1 "),
                                   std::string(".4294967296"), longest + ".1"}) {
        EXPECT_FALSE(ParseSnmpObjectId(bad.c_str(), arcs)) << bad;
    }
}

FakeSnmpAgent::Answer Answer(std::vector<uint32_t> name, uint8_t errorStatus) {
    FakeSnmpAgent::Answer answer;
    answer.name = std::move(name);
    answer.errorStatus = errorStatus;
    // A gauge of 2^31 as the wire codes it.
    answer.syntax = platform::kSnmpGauge32;
    // Five bytes for a 32-bit value: the encoding is signed, so the leading zero keeps 0x80000000
    // positive. The explicit length keeps the zero bytes.
    answer.value = std::string("\x00\x80\x00\x00\x00", 5);
    return answer;
}

class SnmpSessionTest : public testing::Test {
protected:
    SnmpSession& Open(const FakeSnmpAgent& agent) {
        return access.OpenSession(TextString(agent.Address().c_str()), TextString("vantel"), 2000,
                                  1);
    }
    // Returns a marker when nothing is thrown, so that a missing failure appears as a readable
    // difference in the comparison. Exceptions of other types pass through and fail the test.
    static std::string Thrown(const std::function<void()>& call) {
        try {
            call();
        } catch (const SnmpAccessException& failure) {
            return failure.GetMessage().GetText();
        }
        return "(nothing thrown)";
    }

    SnmpAccess access;
};

TEST_F(SnmpSessionTest, WalkEndsWhenTheAgentAnswersAnIdentifierNotAfterTheLast) {
    FakeSnmpAgent agent(Answer({1, 3, 6, 1, 4, 1, 99, 1}, 0));
    SnmpSession& session = Open(agent);
    EXPECT_EQ(session.Walk(TextString(".1.3.6.1.4.1.99"), 0), 1);
    // The first answer, .99.1, follows .99 and is taken. The second request asks for what follows
    // .99.1 and gets .99.1 again, which is not later, so the walk ends instead of looping.
    EXPECT_EQ(agent.Requests(), 2);
    const SnmpField& result = *session.GetWalkResults().front();
    EXPECT_STREQ(result.GetName().GetText(), ".1.3.6.1.4.1.99.1");
    EXPECT_STREQ(result.GetValueText().GetText(), "2147483648");
    EXPECT_FALSE(result.HasFailed());
    // A repeated walk starts afresh.
    EXPECT_EQ(session.Walk(TextString(".1.3.6.1.4.1.99"), 1), 1);
    // Outside the prefix nothing is taken.
    EXPECT_EQ(session.Walk(TextString(".1.3.6.1.4.1.99.1"), 0), 0);
}

TEST_F(SnmpSessionTest, AgentErrorsEndOrFailTheWalkAndMarkTheField) {
    // Status 2 says there is no such variable, which a walk takes as its normal end. Status 5,
    // below, makes it throw.
    FakeSnmpAgent unknown(Answer({1, 3, 6, 1, 4, 1, 99, 1}, 2));
    EXPECT_EQ(Open(unknown).Walk(TextString(".1.3.6.1.4.1.99"), 0), 0);

    FakeSnmpAgent failing(Answer({1, 3, 6, 1, 4, 1, 99, 1}, 5));
    SnmpSession& session = Open(failing);
    EXPECT_EQ(Thrown([&] { session.Walk(TextString(".1.3.6.1.4.1.99"), 0); }),
              "SNMP AGENT error in field .1.3.6.1.4.1.99: Unknown agent request error");
    session.AddField(TextString(".1.3.6.1.4.1.99.1"), 7);
    session.AddField(TextString(".1.3.6.1.4.1.99.2"), 8);
    // With false the failure is stored in the fields and nothing is thrown, and each message names
    // its own field. With true the same failure is thrown with the first field's name.
    session.Request(false);
    for (const std::unique_ptr<SnmpField>& field : session.GetFields()) {
        EXPECT_TRUE(field->HasFailed());
        EXPECT_EQ(std::string(field->GetMessage().GetText()),
                  "SNMP AGENT error in field " + std::string(field->GetName().GetText()) +
                      ": Unknown agent request error");
    }
    // The number given to AddField comes back unchanged, also on a failed field.
    EXPECT_EQ(session.GetFields()[1]->GetContext(), 8);
    EXPECT_EQ(Thrown([&] { session.Request(true); }),
              "SNMP AGENT error in field .1.3.6.1.4.1.99.1: Unknown agent request error");
    EXPECT_EQ(Thrown([&] { session.AddField(TextString("x"), 0); }),
              "Error converting SNMP field name 'x': The field name format is invalid");
}

TEST_F(SnmpSessionTest, AnAnswerWithoutTheVariableAskedForFailsThatVariableAndTheWalk) {
    const std::string missing = ": The agent's answer does not hold the requested variable";
    FakeSnmpAgent::Answer empty = Answer({1, 3, 6, 1, 4, 1, 99, 1}, 0);
    empty.withoutVariables = true;
    FakeSnmpAgent silent(empty);
    SnmpSession& session = Open(silent);
    session.AddField(TextString(".1.3.6.1.4.1.99.1"), 0);
    session.Request(false);
    EXPECT_TRUE(session.GetFields()[0]->HasFailed());
    EXPECT_EQ(session.GetFields()[0]->GetMessage().GetText(),
              "SNMP AGENT error in field .1.3.6.1.4.1.99.1" + missing);
    EXPECT_EQ(Thrown([&] { session.Walk(TextString(".1.3.6.1.4.1.99"), 0); }),
              "SNMP AGENT error in field .1.3.6.1.4.1.99" + missing);

    // An agent that answers every get with one variable: right for the first field only; the
    // second has no value, not the other variable's.
    FakeSnmpAgent same(Answer({1, 3, 6, 1, 4, 1, 99, 1}, 0));
    SnmpSession& other = Open(same);
    other.AddField(TextString(".1.3.6.1.4.1.99.1"), 0);
    other.AddField(TextString(".1.3.6.1.4.1.99.2"), 0);
    other.Request(false);
    const SnmpField& right = *other.GetFields()[0];
    const SnmpField& wrong = *other.GetFields()[1];
    EXPECT_FALSE(right.HasFailed());
    EXPECT_STREQ(right.GetValueText().GetText(), "2147483648");
    EXPECT_TRUE(wrong.HasFailed());
    EXPECT_EQ(wrong.GetMessage().GetText(),
              "SNMP AGENT error in field .1.3.6.1.4.1.99.2" + missing);
    EXPECT_STREQ(wrong.GetValueText().GetText(), "");
    // Kind 0 together with the empty text shows that nothing of the foreign value was stored.
    EXPECT_EQ(wrong.GetValueKind(), 0);
}

// An agent whose identifiers never stop increasing: a walk without MAX ends at its limit of
// variables, any walk at its limit of bytes.
FakeSnmpAgent::Answer Endless(std::string value) {
    FakeSnmpAgent::Answer answer = Answer({1, 3, 6, 1, 4, 1, 99}, 0);
    // The agent appends a growing number to the name, giving .99.1, .99.2 and so on, so each
    // answer is later than the last and stays inside the subtree.
    answer.counting = true;
    answer.syntax = platform::kSnmpOctetString;
    answer.value = std::move(value);
    return answer;
}

TEST_F(SnmpSessionTest, AWalkWithoutMaxOfAnEndlessSubtreeStopsAtItsLimitOfVariables) {
    FakeSnmpAgent endless(Endless("v"));
    SnmpSession& session = Open(endless);
    // MAX is the script's own bound, also above the limit.
    constexpr int32_t kAboveTheLimit = 100001;
    EXPECT_EQ(session.Walk(TextString(".1.3.6.1.4.1.99"), kAboveTheLimit), kAboveTheLimit);
    EXPECT_EQ(Thrown([&] { session.Walk(TextString(".1.3.6.1.4.1.99"), 0); }),
              "SNMP WALK without MAX stopped at 100000 variables");
    // The first walk makes one request per variable, 100001. The second takes 100000 variables and
    // needs one more answer to learn that the subtree goes on, so it makes 100001 requests too.
    EXPECT_EQ(endless.Requests(), kAboveTheLimit + 100001);
}

TEST_F(SnmpSessionTest, AnyWalkOfAnEndlessSubtreeStopsAtItsLimitOfBytes) {
    // Sized so that the names' bytes decide at which answer the limit is passed.
    const FakeSnmpAgent::Answer large = Endless(std::string(59910, 'v'));
    FakeSnmpAgent wide(large);
    SnmpSession& wideSession = Open(wide);
    EXPECT_EQ(Thrown([&] { wideSession.Walk(TextString(".1.3.6.1.4.1.99"), 100000); }),
              "SNMP WALK stopped at 16777216 bytes of names and values");
    // It stops at the answer that takes the names and values past the limit.
    size_t bytes = 0;
    int answers = 0;
    // Continues at exactly the limit, as it has to be exceeded and not just reached.
    while (bytes <= SnmpSession::kWalkByteLimit) {
        bytes += large.value.size() + (".1.3.6.1.4.1.99." + std::to_string(++answers)).size();
    }
    EXPECT_EQ(wide.Requests(), answers);
}

TEST_F(SnmpSessionTest, TheAgentsErrorStatusNamesTheReason) {
    const std::pair<uint8_t, const char*> cases[] = {
        {1,
         "The agent could not place the results of the requested operation into a single "
         "SNMP message"},
        {2, "The requested operation identified an unknown variable"},
        {3,
         "The requested operation tried to change a variable but it specified either a "
         "syntax or value error"},
        {4,
         "The requested operation tried to change a variable that was not allowed to change "
         "according to the community profile of the variable"},
    };
    for (const auto& [status, reason] : cases) {
        // A fresh agent and session for each status, so no failed field is carried over to the
        // next case.
        FakeSnmpAgent agent(Answer({1, 3, 6, 1, 4, 1, 99, 1}, status));
        SnmpSession& session = Open(agent);
        session.AddField(TextString(".1.3.6.1.4.1.99.1"), 0);
        EXPECT_EQ(Thrown([&] { session.Request(true); }),
                  std::string("SNMP AGENT error in field .1.3.6.1.4.1.99.1: ") + reason)
            << int{status};
    }
}

}  // namespace
