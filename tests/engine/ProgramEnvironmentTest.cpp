/*
 * Tests the state that the actions of a running program share: option flags, random numbers,
 * pending values and variables, time arguments, loops and return levels. Most tests drive a
 * ProgramEnvironment directly, without a script. Only the option test goes the whole way, from
 * grammar lines through translation to execution. The order of calls matters for the nested parts,
 * since loops and time arguments are opened and closed like a stack.
 */
#include "engine/ProgramEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ProgramVariable.h"

#include "language/Action.h"
#include "language/ProgramLanguage.h"
#include "language/ProgramLanguageCode.h"
#include "language/grammar/GrammarTables.h"

namespace {

// Hands its own environment to the program, so that the test can look at the very record the
// actions change.
class EnvironmentLanguage : public ProgramLanguage {
public:
    ProgramEnvironment* GetEnvironment() override { return &environment; }

    ProgramEnvironment environment;
};

TEST(ProgramEnvironment, OptionSettersReachItsRecord) {
    EnvironmentLanguage language;
    language.AddSyntaxLine("stmt ::= nowait 'GO'", nullptr);
    language.AddSyntaxLine("nowait ::= 'NOWAIT'",
                           MakeOptionSetter(ActionClassId::ExecNowaitAction));
    // The grammar is linked after its last line has been added and before a program is translated
    // with it.
    language.LinkSyntax();
    ProgramLanguageCode program(language);
    program.AddSourceLine(1, "NOWAIT GO", nullptr);
    program.Translate();

    // Translating alone leaves the flag at 0; executing the program sets it.
    ASSERT_EQ(language.environment.optionFlags[26].Get(), 0);
    TextString message;
    EXPECT_EQ(program.Execute(message, 0), 0) << message.GetText();
    EXPECT_EQ(language.environment.optionFlags[26].Take(), 1);
}

}  // namespace

namespace {

TEST(ProgramEnvironment, RandomSequence) {
    ProgramEnvironment environment;
    environment.SetRandomSeed(0);
    // These fixed numbers pin the sequence, so any change to the generator or its scaling shows
    // here.
    EXPECT_EQ(environment.NextRandomNumber(1000), 385u);
    EXPECT_EQ(environment.NextRandomNumber(1000), 94u);
    EXPECT_EQ(environment.NextRandomNumber(1000), 503u);
    // A limit of zero or below gives 0 and must not lead to a division by zero.
    EXPECT_EQ(environment.NextRandomNumber(0), 0u);
    EXPECT_EQ(environment.NextRandomNumber(-5), 0u);

    ProgramEnvironment first;
    ProgramEnvironment second;
    // A negative seed wraps to an unsigned one, -7 to 4294967289. Equal seeds give equal
    // sequences, and neither environment disturbs the other.
    first.SetRandomSeed(static_cast<uint32_t>(-7));
    second.SetRandomSeed(static_cast<uint32_t>(-7));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(first.NextRandomNumber(2147483647), second.NextRandomNumber(2147483647));
    }
}

TEST(ProgramEnvironment, JoinsLinesByTheirBytes) {
    ProgramVariable variable(nullptr, nullptr);
    // The old text proves that joining replaces its target, even when there are no lines.
    TextString joined = "stale";
    ProgramEnvironment::JoinVariableLines(variable, "\n", joined);
    EXPECT_EQ(joined.GetLength(), 0);

    variable.AppendLine("a");
    variable.AppendLine("");
    TextString binary;
    // The length is passed because the text has a zero byte inside, which would end a C string
    // after "b".
    binary.AssignBytes("b\0c", 3);
    variable.AppendLine(binary);
    ProgramEnvironment::JoinVariableLines(variable, "\n", joined);
    // Six bytes are expected: a, two separators around the empty line, b, the zero byte and c.
    EXPECT_EQ(std::string(joined.GetText(), joined.GetLength()), std::string("a\n\nb\0c", 6));
}

TEST(ProgramEnvironment, PendingValuesComeInTextOrder) {
    ProgramEnvironment environment;
    ProgramVariable list(nullptr, nullptr);
    // A variable without lines adds nothing, and neither does one whose only line is empty. Once
    // it has a second line, the empty one counts: the values are then first, "" and x.
    environment.AddListValuesFromVariable(list);
    list.AppendLine("");
    environment.AddListValuesFromVariable(list);
    EXPECT_EQ(environment.TakeListValue(), nullptr);

    environment.AddListValue("first");
    list.AppendLine("x");
    environment.AddListValuesFromVariable(list);
    std::vector<std::string> taken;
    // Each call removes a value and passes its ownership to the caller; null marks the end.
    while (std::unique_ptr<TextLine> line = environment.TakeListValue()) {
        taken.emplace_back(line->GetText().GetText());
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"first", "", "x"}));

    ProgramVariable a(nullptr, nullptr);
    ProgramVariable b(nullptr, nullptr);
    environment.AddPendingVariable(&a);
    environment.AddPendingVariable(&b);
    // Looking at the first pending variable leaves it in place, so the next take returns it again.
    EXPECT_EQ(environment.GetFirstPendingVariable(), &a);
    EXPECT_EQ(environment.TakePendingVariable(), &a);
    EXPECT_EQ(environment.TakePendingVariable(), &b);
    EXPECT_EQ(environment.TakePendingVariable(), nullptr);

    // Time arguments nest: the inner group hides the outer one until it ends. An argument added
    // while no group is open is discarded.
    environment.BeginTimeArguments();
    environment.AddTimeArgument("outer");
    environment.BeginTimeArguments();
    environment.AddTimeArgument("inner");
    EXPECT_STREQ(static_cast<TextItem*>(environment.GetTimeArguments()->GetFirst())->GetText(),
                 "inner");
    environment.EndTimeArguments();
    EXPECT_STREQ(static_cast<TextItem*>(environment.GetTimeArguments()->GetFirst())->GetText(),
                 "outer");
    environment.EndTimeArguments();
    environment.AddTimeArgument("dropped");
    EXPECT_EQ(environment.GetTimeArguments(), nullptr);
}

// Counts down from a start value; records its deletion.
class CountdownLoop : public ForLoopIterator {
public:
    // The level lets the test tell the loops apart. The counter is held by reference, so every
    // loop has to be gone before the counter is.
    CountdownLoop(int32_t level, int& deleted)
        : ForLoopIterator(nullptr, level), deleted(deleted) {}
    ~CountdownLoop() override { ++deleted; }
    bool Next() override { return false; }

private:
    int& deleted;
};

TEST(ProgramEnvironment, AReturnLeavesTheLoopsOfTheProcedure) {
    ProgramEnvironment environment;
    int deleted = 0;
    environment.PushForLoop(std::make_unique<CountdownLoop>(1, deleted));
    environment.PushReturnLevel(7, 1);
    environment.PushForLoop(std::make_unique<CountdownLoop>(8, deleted));
    environment.PushForLoop(std::make_unique<CountdownLoop>(9, deleted));
    EXPECT_EQ(environment.GetCurrentForLoop()->GetLevel(), 9);

    int32_t level = 0;
    int32_t label = 0;
    // Popping the return level deletes the two loops pushed after it, 8 and 9, and leaves loop 1,
    // which was pushed before it.
    ASSERT_TRUE(environment.PopReturnLevel(level, label));
    EXPECT_EQ(level, 7);
    EXPECT_EQ(label, 1);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(environment.GetCurrentForLoop()->GetLevel(), 1);
    EXPECT_FALSE(environment.PopReturnLevel(level, label));
    environment.PopForLoop();
    // The last loop is already gone here, so this pop meets an empty stack and must do nothing.
    environment.PopForLoop();
    EXPECT_EQ(environment.GetCurrentForLoop(), nullptr);
}

TEST(ProgramEnvironment, FormatsByPicture) {
    TextString text = "stale";
    // The picture asks for four places before the point, filled with zeros, and two after it.
    ProgramEnvironment::FormatNumberText(3.14159, "0000.00", text);
    EXPECT_STREQ(text.GetText(), "0003.14");
}

TEST(ProgramEnvironment, NamesAndWeekStart) {
    ProgramEnvironment environment;
    EXPECT_STREQ(environment.GetMonthNames().GetText(),
                 "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC");
    EXPECT_STREQ(environment.GetDayNames().GetText(), "MON TUE WED THU FRI SAT SUN");
    EXPECT_EQ(environment.GetWeekStart(), 1);
    // The week start is kept within 1 to 7: 9 becomes 7 and -1 becomes 1.
    environment.SetWeekStart(9);
    EXPECT_EQ(environment.GetWeekStart(), 7);
    environment.SetWeekStart(-1);
    EXPECT_EQ(environment.GetWeekStart(), 1);
}

}  // namespace
