#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/DebugTracer.h"
#include "language/ProgramLanguageCode.h"
#include "language/TestLanguage.h"

namespace {

// A language whose statements are single operations of the test:
//   X                    counts a step
//   STOP                 asks to stop twice, with code 7 and then code 5
//   LOOP                 jumps back to its own label for ever
//   MISSING              jumps to a local label that no statement has
//   CALL <name>          jumps to the procedure of the name
//   PROC <label> :       the procedure's label
//   <string> PUSH        leaves the string on the stack
//   PEEK                 pops a value, if there is one
//   <number>             a number literal: makes the number a text, counting its runs
//   SEE                  pops a value and keeps its type and text
//   AGAIN <string>       takes its string and its level number, which its step may carry,
//                        and jumps back to its label until it has run three times
class ExecutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bind("prog    ::= stmt ...", nullptr);
        Bind(
            "stmt    ::= x | stop | loop | missing | call | proc | push | peek | num | see | "
            "again",
            nullptr);
        Bind("x       ::= 'X'", [this](Action&) { ++counted; });
        Bind("stop    ::= 'STOP'", [](Action& action) {
            action.GetProgram()->StopProgram(7, "first");
            action.GetProgram()->StopProgram(5, "last");
        });
        Bind("loop    ::= 'LOOP' <local-1> <level>", [this](Action& action) {
            const int32_t level = action.ExtractLevelNumberFromStack();
            looping.store(true);
            action.GetProgram()->JumpToLabel(level, 1);
        });
        Bind("missing ::= 'MISSING' <level>", [this](Action& action) {
            const int32_t level = action.ExtractLevelNumberFromStack();
            jumped = action.GetProgram()->JumpToLabel(level + 1000, 1) ||
                     action.GetProgram()->LabelExists(level + 1000, 1);
        });
        Bind("call    ::= 'CALL' <name>", [this](Action& action) {
            const std::unique_ptr<ProgramValue> reference = action.GetProgram()->PopValue();
            jumped = action.GetProgram()->JumpToProcedure(reference->GetSymbol());
        });
        Bind("proc    ::= 'PROC' <label> ':'", nullptr);
        Bind("push    ::= <string> 'PUSH'", nullptr);
        Bind("peek    ::= 'PEEK'",
             [this](Action& action) { sawValue = action.GetProgram()->PopValue() != nullptr; });
        Bind(
            "num     ::= <number>",
            [this](Action& action) {
                ++literals;
                action.GetProgram()->PeekValue(0)->SetType(ProgramValue::kText);
            },
            SemanticProcedure::Role::kNumberLiteral);
        Bind("see     ::= 'SEE'", [this](Action& action) {
            const std::unique_ptr<ProgramValue> value = action.GetProgram()->PopValue();
            seen.push_back(std::to_string(value->GetType()) + ":" + value->GetText().GetText());
        });
        Bind(
            "again   ::= 'AGAIN' <local-1> <level> <string>",
            [this](Action& action) {
                const std::unique_ptr<ProgramValue> text = action.GetProgram()->PopValue();
                const int32_t level = action.ExtractLevelNumberFromStack();
                seen.push_back(std::string(text->GetText().GetText()) + "@" +
                               std::to_string(level));
                if (seen.size() < 3) {
                    action.GetProgram()->JumpToLabel(level, 1);
                }
            },
            SemanticProcedure::Role::kTakesLevel);
        language.LinkSyntax();
    }

    void Bind(const char* line, std::function<void(Action&)> body,
              SemanticProcedure::Role role = SemanticProcedure::Role::kOther) {
        language.AddSyntaxLine(
            line, body ? std::make_unique<LambdaAction>(
                             "TestAction",
                             [body](Action& action, ActionEnvironment&) { body(action); }, role)
                       : nullptr);
    }

    ProgramLanguageCode& Translate(const char* script) {
        program = std::make_unique<ProgramLanguageCode>(language);
        program->AddSourceLine(1, script, "test.frk");
        program->Translate();
        return *program;
    }

    int32_t Run(const char* script, int32_t stepLimit = 0) {
        return Translate(script).Execute(message, stepLimit);
    }

    TestLanguage language;
    std::unique_ptr<ProgramLanguageCode> program;
    TextString message{"not set"};
    int counted = 0;
    int literals = 0;
    std::vector<std::string> seen;
    bool jumped = true;
    bool sawValue = false;
    std::atomic<bool> looping{false};
};

TEST_F(ExecutionTest, UntranslatedOrEmptyProgram) {
    ProgramLanguageCode untranslated(language);
    EXPECT_EQ(untranslated.Execute(message, 0), 999);
    EXPECT_STREQ(message.GetText(), "Program has not been translated");

    EXPECT_EQ(Run(""), 0);
    EXPECT_STREQ(message.GetText(), "");
}

TEST_F(ExecutionTest, StepLimitCountsEveryStepAndStopsAfterTheOneBeyondIt) {
    struct Case {
        const char* script;
        int32_t limit;
        int32_t result;
        int counted;
        const char* message;
    };
    const Case cases[] = {
        {"X X X", 1, 999, 2, "Program loop: more than 1 program steps executed"},
        {"X X X X X X X", 5, 999, 6, "Program loop: more than 5 program steps executed"},
        {"X", 1, 0, 1, ""},
        {"X X X", 3, 0, 3, ""},
        {"X X X", 0, 0, 3, ""},
        {"X LOOP", 10, 999, 1, "Program loop: more than 10 program steps executed"},
    };
    for (const Case& c : cases) {
        counted = 0;
        EXPECT_EQ(Run(c.script, c.limit), c.result) << c.script << " / " << c.limit;
        EXPECT_EQ(counted, c.counted) << c.script << " / " << c.limit;
        EXPECT_STREQ(message.GetText(), c.message);
    }
}

// The first request gives the reason: a step that fails because of a stop keeps its message.
TEST_F(ExecutionTest, StopEndsTheRunAfterItsStepWithTheFirstRequest) {
    EXPECT_EQ(Run("X STOP X"), 7);
    EXPECT_STREQ(message.GetText(), "first");
    EXPECT_EQ(counted, 1);

    EXPECT_EQ(program->Execute(message, 0), 7) << "a new run starts afresh";
    EXPECT_EQ(counted, 2);
}

TEST_F(ExecutionTest, StopAskedForBeforeTheRunIsNotLost) {
    Translate("X X");
    program->StopProgram(3, "cancelled");
    EXPECT_EQ(program->Execute(message, 0), 3);
    EXPECT_STREQ(message.GetText(), "cancelled");
    EXPECT_EQ(counted, 0);

    EXPECT_EQ(program->Execute(message, 0), 0) << "the request served one run";
    EXPECT_EQ(counted, 2);
}

TEST_F(ExecutionTest, StopFromAnotherThreadEndsAnEndlessLoop) {
    Translate("LOOP X");
    int32_t result = -1;
    std::thread runner([&] { result = program->Execute(message, 0); });
    while (!looping.load()) {
        std::this_thread::yield();
    }
    program->StopProgram(1, "stopped from outside");
    runner.join();
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(message.GetText(), "stopped from outside");
    EXPECT_EQ(counted, 0);
}

TEST_F(ExecutionTest, JumpsToProceduresAndMissingLabels) {
    EXPECT_EQ(Run("CALL P X PROC P : X"), 0);
    EXPECT_TRUE(jumped);
    EXPECT_EQ(counted, 1) << "the first X is jumped over";

    counted = 0;
    EXPECT_EQ(Run("CALL Q X"), 0);
    EXPECT_FALSE(jumped) << "Q has no procedure label";
    EXPECT_EQ(counted, 1);

    counted = 0;
    jumped = true;
    EXPECT_EQ(Run("MISSING X"), 0);
    EXPECT_FALSE(jumped);
    EXPECT_EQ(counted, 1) << "execution goes on with the next step";

    Translate("PROC P : X");
    EXPECT_TRUE(program->JumpToProcedureByName("p")) << "names fold as the script's do";
    EXPECT_FALSE(program->JumpToProcedureByName("NOPE"));
    EXPECT_FALSE(program->JumpToProcedure(nullptr));
}

// A run without step limit pushes a number constant that a number literal's procedure makes a
// text as that text at once; the value is the one the two steps give, and a constant that is
// not a number's ordinary form still goes through the procedure.
TEST_F(ExecutionTest, NumberLiteralsGiveTheValuesOfTheirSteps) {
    for (const int32_t stepLimit : {0, 100}) {
        literals = 0;
        seen.clear();
        EXPECT_EQ(Run("42 SEE 007 SEE 1.5 SEE", stepLimit), 0);
        EXPECT_EQ(seen, (std::vector<std::string>{"2:42", "2:007", "2:1.5"}));
        EXPECT_EQ(literals, stepLimit == 0 ? 2 : 3) << "step limit " << stepLimit;
    }
}

// A run without step limit hands a statement's level number to the procedure that takes it
// through the procedure's step and skips its push, also where a jump lands on the label before
// it; the procedure sees the same number and the stack holds the same values either way.
TEST_F(ExecutionTest, LevelNumbersTakenThroughTheStepOrFromTheStackAlike) {
    std::vector<std::string> seenByRun[2];
    for (const int32_t stepLimit : {0, 100}) {
        seen.clear();
        sawValue = true;
        EXPECT_EQ(Run("\"a\" PUSH AGAIN \"t\" PEEK PEEK", stepLimit), 0);
        EXPECT_FALSE(sawValue) << "the first PEEK took the \"a\" below the level number";
        seenByRun[stepLimit == 0 ? 0 : 1] = seen;
    }
    ASSERT_EQ(seenByRun[0].size(), 3U);
    EXPECT_EQ(seenByRun[0], seenByRun[1]);
    EXPECT_NE(seenByRun[0][0], "t@0");
}

TEST_F(ExecutionTest, ValuesLeftOnTheStackAreDeletedAtTheEndOfTheRun) {
    EXPECT_EQ(Run("\"a\" PUSH PEEK \"b\" PUSH"), 0);
    EXPECT_TRUE(sawValue);
    EXPECT_EQ(program->PopValue(), nullptr);

    Translate("PEEK");
    program->PushValue(std::make_unique<ProgramValue>(TextString("stale"), ProgramValue::kText));
    EXPECT_EQ(program->Execute(message, 0), 0);
    EXPECT_FALSE(sawValue) << "a run starts with an empty stack";
}

// An operator of two numbers that notes the numbers it takes, popped or handed over.
class NotingOperator final : public Action {
public:
    explicit NotingOperator(std::vector<std::string>& noted)
        : Action("NotingOperator", Role::kOther, &Note), noted(&noted) {}
    void Perform(ActionEnvironment& /*environment*/) override {
        const double right = PopDouble();
        const double left = PopDouble();
        Note(*this, left, right);
    }

private:
    static void Note(Action& action, double left, double right) {
        std::ostringstream text;
        text << left << " " << right;
        static_cast<NotingOperator&>(action).noted->push_back(text.str());
    }

    std::vector<std::string>* noted;
};

// Whatever way the operands come, pushed and popped or read where they lie, the operator takes
// the same numbers in the same order and nothing stays on the stack.
TEST(NumberOperands, ReachTheOperatorAsTheirPushesGiveThem) {
    std::vector<std::string> noted;
    TestLanguage language;
    language.AddSyntaxLine("prog ::= stmt ...", nullptr);
    language.AddSyntaxLine("stmt ::= pair | peek", nullptr);
    language.AddSyntaxLine("pair ::= operand operand 'PAIR'",
                           std::make_unique<NotingOperator>(noted));
    language.AddSyntaxLine("operand ::= <name> | num", nullptr);
    language.AddSyntaxLine("num ::= <number>",
                           std::make_unique<LambdaAction>(
                               "Num",
                               [](Action& action, ActionEnvironment&) {
                                   action.GetProgram()->PeekValue(0)->SetType(ProgramValue::kText);
                               },
                               SemanticProcedure::Role::kNumberLiteral));
    bool sawValue = false;
    language.AddSyntaxLine(
        "peek ::= 'PEEK'",
        std::make_unique<LambdaAction>("Peek", [&sawValue](Action& action, ActionEnvironment&) {
            sawValue = action.GetProgram()->PopValue() != nullptr;
        }));
    language.LinkSyntax();
    ProgramLanguageCode program(language);
    program.AddSourceLine(1, "N 3 PAIR 4 N PAIR 7 8 PAIR T 3 PAIR N 1.5 PAIR PEEK", "test.frk");
    program.Translate();
    auto kept = std::make_unique<TestVariable>("");
    kept->SetInteger(5);
    program.FindVariable("N")->SetValue(std::move(kept));
    program.FindVariable("T")->SetValue(std::make_unique<TestVariable>("2.5"));
    for (const int32_t stepLimit : {0, 100}) {
        noted.clear();
        sawValue = true;
        TextString message;
        EXPECT_EQ(program.Execute(message, stepLimit), 0) << message.GetText();
        EXPECT_EQ(noted, (std::vector<std::string>{"5 3", "4 5", "7 8", "2.5 3", "5 1.5"}))
            << "step limit " << stepLimit;
        EXPECT_FALSE(sawValue) << "step limit " << stepLimit;
    }
}

TEST(ExecutionTrace, TracesTheRunWhenTheExecutorBitIsSet) {
    const char* root = std::getenv("FRELK_TEST_TMP");
    const std::filesystem::path traceFile = std::filesystem::path(root != nullptr ? root : "/tmp") /
                                            ("executor-trace-" + std::to_string(getpid()) + ".txt");

    ProgramLanguage language;
    language.AddSyntaxLine("prog ::= <string>", nullptr);
    language.LinkSyntax();
    ProgramLanguageCode program(language);
    program.AddSourceLine(1, "\"a\"", nullptr);
    program.Translate();

    DebugTracer& tracer = DebugTracer::Process();
    tracer.Activate(64, DebugTracer::kExecutor);
    TextString message;
    program.Execute(message, 4);
    ProgramLanguageCode untranslated(language);
    untranslated.Execute(message, 0);
    tracer.Dump(traceFile.c_str(), false);
    tracer.Activate(64, 0);

    std::ifstream in(traceFile);
    std::vector<std::string> texts;
    const std::regex record(R"( T ProgramLanguageCode +\d{6,}/\d{6,} (.*)$)");
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_search(line, match, record)) {
            texts.push_back(match[1]);
        }
    }
    std::filesystem::remove(traceFile);
    // A program that is not translated traces its start only.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "Execute(text,(nil),4) - start");
    EXPECT_TRUE(std::regex_match(
        texts[1], std::regex(R"(Execute\(\) - next elm: 0x[0-9a-f]+ Push type 2 constant 'a' on )"
                             R"(stack, operation=0x[0-9a-f]+, jump_address=\(nil\))")))
        << texts[1];
    EXPECT_EQ(texts[2], "Execute() - loop counter: 1");
    EXPECT_EQ(texts[3], "Execute() - return 0");
    EXPECT_EQ(texts[4], "Execute(text,(nil),0) - start");
}

}  // namespace
