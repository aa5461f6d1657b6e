#include "engine/ValueStackStatements.h"

#include <gtest/gtest.h>

#include "engine/EngineScript.h"
#include "language/OptionSetterActions.h"

namespace {

class ValueStackStatementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        script.Bind("prog      ::= stmt ...", nullptr);
        script.Bind("stmt      ::= push ';' | pull ';' | size ';' | set ';' | add ';'", nullptr);
        script.Bind("push      ::= 'PUSH' parsevar [ parsevar ... ] [ pushopt ... ]",
                    ValueStackStatements::Push);
        script.Bind("parsevar  ::= <name>", ValueStackStatements::ParseVar);
        script.Bind("pushopt   ::= pushon", nullptr);
        script.BindAction<PushOnAction>("pushon    ::= 'ON' <string>");
        script.Bind("pull      ::= 'PULL' [ pullopt ... ]", ValueStackStatements::Pull);
        script.Bind("pullopt   ::= pullfrom | pullclear", nullptr);
        script.BindAction<PullFromAction>("pullfrom  ::= 'FROM' <string>");
        script.BindAction<PullClearAction>("pullclear ::= 'CLEAR'");
        script.Bind("size      ::= 'SIZE' <name> <string>",
                    [](Action& action, ProgramEnvironment& environment) {
                        ValueStackStatements::StackSize(action, environment);
                        TextString size;
                        action.PopText(size);
                        action.PopReference()->SetText(size);
                    });
        script.Bind("set       ::= 'SET' <name> <string>", [](Action& action, ProgramEnvironment&) {
            TextString text;
            action.PopText(text);
            action.PopReference()->SetText(text);
        });
        script.Bind("add       ::= 'ADD' <name> <string>", [](Action& action, ProgramEnvironment&) {
            TextString text;
            action.PopText(text);
            action.PopReference()->AppendLine(text);
        });
        script.LinkSyntax();
    }

    void Run(const char* text) { ASSERT_EQ(script.Run(text), 0) << script.message.GetText(); }

    EngineScript script;
};

TEST_F(ValueStackStatementsTest, PullRestoresWhatPushSaved) {
    Run("ADD L \"1\"; ADD L \"2\"; ADD L \"3\"; SET E \"\"; SET A \"a\";"
        "PUSH L E A ON \" x \";"
        "SET L \"changed\"; SET E \"not empty\"; SET A \"b\";"
        "PUSH A ON \"X\"; SET A \"c\";"
        "SIZE N \"x\";"
        "PULL FROM \"X\"; SIZE AFTER1 \"x\";"
        "PULL FROM \"x \"; SIZE AFTER2 \"X\";");
    EXPECT_EQ(script.Lines("N"), "2");
    EXPECT_EQ(script.Lines("AFTER1"), "1");
    EXPECT_EQ(script.Lines("AFTER2"), "0");
    EXPECT_EQ(script.Lines("L"), "1|2|3");
    EXPECT_EQ(script.Lines("A"), "a");
    EXPECT_TRUE(script.Variable("E").IsSet());
    EXPECT_EQ(script.Variable("E").GetLineCount(), 0);
}

TEST_F(ValueStackStatementsTest, NamelessStacksAndClear) {
    Run("SET A \"1\"; PUSH A; SET A \"2\"; PUSH A; SIZE TWO \"\";"
        "PULL CLEAR; SIZE NONE \"\";"
        "SET A \"3\"; PULL; PULL FROM \"missing\"; SIZE STILL \"\";");
    EXPECT_EQ(script.Lines("TWO"), "2");
    EXPECT_EQ(script.Lines("NONE"), "0");
    EXPECT_EQ(script.Lines("STILL"), "0");
    EXPECT_EQ(script.Lines("A"), "3");
}

// PULL takes its options even when it has nothing to do, so none of them reaches the next PULL.
TEST_F(ValueStackStatementsTest, OptionsDoNotLeakIntoTheNextStatement) {
    Run("SET A \"1\"; PUSH A ON \"S\"; SET A \"2\"; PUSH A ON \"S\"; SET A \"3\";"
        "PULL FROM \"nothing\" CLEAR;"
        "PULL FROM \"S\"; SIZE LEFT \"S\";");
    EXPECT_EQ(script.Lines("A"), "2");
    EXPECT_EQ(script.Lines("LEFT"), "1");
}

}  // namespace
