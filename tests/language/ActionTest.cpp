/*
 * Checks how an action takes operands from the program stack, pushes results and ends the program.
 * Run makes a lambda the procedure of GO, translates a short script and executes it: the operands
 * in front of GO push their values and the lambda pops them, last written first. The lambda leaves
 * what it saw in locals of the test, which are compared after the run. Each Run replaces the
 * program, so pointers into it hold only until the next Run.
 */
#include "language/Action.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "language/ProgramLanguageCode.h"
#include "language/TestLanguage.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// A variable to bind before the run, with its starting text. A script name without an entry stays
// unbound, which the UNBOUND cases rely on.
struct Variable {
    const char* name;
    const char* text;
};

// Scripts of a tiny language: names, numbers and strings push their values, GO runs the action
// under test, whose procedure each test gives.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        language.ClearSyntax();
        language.AddSyntaxLine("prog ::= stmt ...", nullptr);
        language.AddSyntaxLine("stmt ::= go | <name> | <number> | <string>", nullptr);
        // The lambda looks up performed when GO runs, not when the grammar is built, so Run can
        // give a new procedure without linking the language again.
        language.AddSyntaxLine("go   ::= 'GO'",
                               std::make_unique<LambdaAction>(
                                   "TestAction", [this](Action& action, ActionEnvironment& env) {
                                       performed(action, env);
                                   }));
        language.LinkSyntax();
    }

    // Translates and runs the script, binding the variables first; returns the result code.
    int32_t Run(const std::string& script, LambdaAction::Body body,
                std::vector<Variable> variables = {}) {
        performed = std::move(body);
        program = std::make_unique<ProgramLanguageCode>(language);
        program->AddSourceLine(1, script.c_str(), "test.frk");
        program->Translate();
        // The values must be in place before Execute: popping the text of a name without a value
        // stops the program.
        for (const Variable& variable : variables) {
            program->FindOrCreateVariable(variable.name)
                ->SetValue(std::make_unique<TestVariable>(variable.text));
        }
        return program->Execute(message, 0);
    }

    // The value an action's push left on top of the stack, popped.
    static std::unique_ptr<ProgramValue> Pushed(Action& action, void (*push)(Action&)) {
        // The value is popped inside the procedure because what is left on the stack is deleted
        // when the run ends.
        push(action);
        return action.GetProgram()->PopValue();
    }

    TestLanguage language;
    std::unique_ptr<ProgramLanguageCode> program;
    LambdaAction::Body performed;
    TextString message;
};

TEST_F(ActionTest, PopTextReadsEveryKindOfOperand) {
    std::vector<std::string> texts;
    auto popAll = [&](Action& action, ActionEnvironment&) {
        for (int i = 0; i < 3; ++i) {
            TextString text("unchanged");
            action.PopText(text);
            texts.emplace_back(text.GetText());
        }
    };
    EXPECT_EQ(Run("A 5 \"x y\" GO", popAll, {{"A", "current"}}), 0) << message.GetText();
    EXPECT_EQ(texts, (std::vector<std::string>{"x y", "5", "current"}))
        << "last written first; a reference reads its variable's text";
}

TEST_F(ActionTest, PopNumberRemovesBlanksReadsDecimalsAndSaturates) {
    // Blanks go first, inner ones too, so "1 234" is 1234. The longest start that forms a decimal
    // number counts, and its exponent is applied before the fraction is cut toward zero: "1.5e1"
    // is 15, "5e-1" is 0.5 and so 0. "1e" is 1 because its exponent has no digits, and "0x10"
    // stops after the 0. Values beyond int32_t end at kMax or kMin.
    const std::pair<const char*, int32_t> cases[] = {
        {"\"1 234\"", 1234},
        {"\"-7.9\"", -7},
        {"\"7.9\"", 7},
        {"42", 42},
        {"\" +3 \"", 3},
        {"\"12abc\"", 12},
        {"\"1.5e1\"", 15},
        {"\"5e-1\"", 0},
        {"\"1e\"", 1},
        {"\"abc\"", 0},
        {"\"\"", 0},
        {"\"1,5\"", 1},
        {"\"0x10\"", 0},
        {"\"inf\"", 0},
        {"\"nan\"", 0},
        {"\"1e20\"", kMax},
        {"\"-1e20\"", kMin},
        {"\"1e999\"", kMax},
        {"\"2147483647.9\"", kMax},
        {"\"-2147483648.9\"", kMin},
        {"\"1e-999\"", 0},
        {"\"1e99999999999999999999\"", kMax},
    };
    for (const auto& [operand, expected] : cases) {
        // No case expects -1, so a procedure that did not run cannot pass.
        int32_t number = -1;
        Run(std::string(operand) + " GO",
            [&](Action& action, ActionEnvironment&) { number = action.PopNumber(); });
        EXPECT_EQ(number, expected) << operand;
    }
}

TEST_F(ActionTest, PopDoubleReadsTheTextAsItStands) {
    const double infinity = std::numeric_limits<double>::infinity();
    // Unlike in PopNumber, an inner blank ends the number, so "1 234" is 1; a leading blank is
    // skipped. Too large a value becomes infinity instead of a bound. In the last case the digits
    // alone make 1e47, and the exponent -50 brings that to 1e-3.
    const std::pair<const char*, double> cases[] = {
        {"\"1 234\"", 1.0},
        {"\" 2.5x\"", 2.5},
        {"\".5\"", 0.5},
        {"\"1e+2\"", 100.0},
        {"\"-0.25\"", -0.25},
        {"\"0x1p3\"", 0.0},
        {"\"infinity\"", 0.0},
        {"\"1e999\"", infinity},
        {"\"-1e999\"", -infinity},
        {"\"1e-999\"", 0.0},
        {"\"100000000000000000000000000000000000000000000000e-50\"", 1e-3},
    };
    for (const auto& [operand, expected] : cases) {
        double number = -1;
        Run(std::string(operand) + " GO",
            [&](Action& action, ActionEnvironment&) { number = action.PopDouble(); });
        EXPECT_DOUBLE_EQ(number, expected) << operand;
    }
}

TEST_F(ActionTest, PopBoolIsFalseOnlyForEmptyFalseAndZero) {
    // The text is compared, not its numeric value: outer blanks and letter case do not count, but
    // "00" and "0.0" differ from "0" and so are true.
    const std::pair<const char*, bool> cases[] = {
        {"\"\"", false},    {"\" false \"", false}, {"\"FaLsE\"", false}, {"\"0\"", false},
        {"\" 0 \"", false}, {"0", false},           {"\"no\"", true},     {"\"00\"", true},
        {"\"0.0\"", true},  {"\"TRUE\"", true},     {"\"x\"", true},
    };
    for (const auto& [operand, expected] : cases) {
        bool value = !expected;
        Run(std::string(operand) + " GO",
            [&](Action& action, ActionEnvironment&) { value = action.PopBool(); });
        EXPECT_EQ(value, expected) << operand;
    }
}

TEST_F(ActionTest, LevelNumberComesOnlyFromANumberValue) {
    std::vector<int32_t> levels;
    // The pops meet the number 12, then the string "12", then the reference to A. The last two
    // give 0 although their text reads 12. The first pop must remove its value, or the second
    // would give 12 again.
    Run("A \"12\" 12 GO",
        [&](Action& action, ActionEnvironment&) {
            for (int i = 0; i < 3; ++i) {
                levels.push_back(action.ExtractLevelNumberFromStack());
            }
        },
        {{"A", "12"}});
    EXPECT_EQ(levels, (std::vector<int32_t>{12, 0, 0}));
}

TEST_F(ActionTest, PushesWriteTheirKindAndText) {
    struct Case {
        void (*push)(Action&);
        int32_t kind;
        std::string text;
    };
    // Only the level number has the number kind. Doubles show at most twelve decimals without
    // trailing zeros, so 0.1 + 0.2 becomes 0.3 and 1e-13 becomes 0. A padding width counts the
    // minus sign: -3 in width 4 is -003. A width the number already fills, or a negative one, adds
    // nothing, and kMax as a width is cut to kMaxPaddedWidth, which bounds the text's length.
    const Case cases[] = {
        {[](Action& a) { a.PushText("a b"); }, ProgramValue::kText, "a b"},
        {[](Action& a) { a.PushInteger(-12); }, ProgramValue::kText, "-12"},
        {[](Action& a) { a.PushBool(true); }, ProgramValue::kText, "TRUE"},
        {[](Action& a) { a.PushBool(false); }, ProgramValue::kText, "FALSE"},
        {[](Action& a) { a.PushLevelNumberOnStack(7); }, ProgramValue::kNumber, "7"},
        {[](Action& a) { a.PushDouble(2.5); }, ProgramValue::kText, "2.5"},
        {[](Action& a) { a.PushDouble(0.1 + 0.2); }, ProgramValue::kText, "0.3"},
        {[](Action& a) { a.PushDouble(1.0 / 3); }, ProgramValue::kText, "0.333333333333"},
        {[](Action& a) { a.PushDouble(-0.5); }, ProgramValue::kText, "-0.5"},
        {[](Action& a) { a.PushDouble(1e-13); }, ProgramValue::kText, "0"},
        {[](Action& a) { a.PushPaddedInteger(7, 3); }, ProgramValue::kText, "007"},
        {[](Action& a) { a.PushPaddedInteger(1234, 2); }, ProgramValue::kText, "1234"},
        {[](Action& a) { a.PushPaddedInteger(-3, 4); }, ProgramValue::kText, "-003"},
        {[](Action& a) { a.PushPaddedInteger(7, -5); }, ProgramValue::kText, "7"},
        {[](Action& a) { a.PushPaddedInteger(-11, kMin); }, ProgramValue::kText, "-11"},
        {[](Action& a) { a.PushPaddedInteger(kMin, 12); }, ProgramValue::kText, "-02147483648"},
        {[](Action& a) { a.PushPaddedInteger(5, kMax); }, ProgramValue::kText,
         std::string(Action::kMaxPaddedWidth - 1, '0') + "5"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ProgramValue> value;
        Run("GO", [&](Action& action, ActionEnvironment&) { value = Pushed(action, c.push); });
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetType(), c.kind) << c.text;
        EXPECT_EQ(value->GetText().GetText(), c.text);
    }
}

// A pop that finds no value, or none of the kind it reads, ends the procedure there and stops
// the program with result 1 and a message that names the action.
TEST_F(ActionTest, PopWithoutItsValueStopsTheProgram) {
    const std::string missing = "Missing value on the program stack in action TestAction";
    const std::string noVariable = "No variable on the program stack in action TestAction";
    struct Case {
        const char* script;
        void (*pop)(Action&);
        std::string message;
    };
    // An empty stack gives the first message. The string "A" spells a name but is no reference,
    // and UNBOUND is a reference without a variable, so both give the second; PopText needs the
    // variable too when it meets a reference.
    const Case cases[] = {
        {"GO", [](Action& a) { a.PopNumber(); }, missing},
        {"GO", [](Action& a) { a.ExtractLevelNumberFromStack(); }, missing},
        {"GO", [](Action& a) { a.PopReference(); }, missing},
        {"5 GO", [](Action& a) { a.PopReference(); }, noVariable},
        {"\"A\" GO", [](Action& a) { a.PopReference(); }, noVariable},
        {"UNBOUND GO", [](Action& a) { a.PopReference(); }, noVariable},
        {"UNBOUND GO",
         [](Action& a) {
             TextString text;
             a.PopText(text);
         },
         noVariable},
    };
    for (const Case& c : cases) {
        int runs = 0;
        // Stays false only if the failing pop does not return to the lambda, so later code there
        // cannot work with a missing value.
        bool passedThePop = false;
        const int32_t result = Run(std::string(c.script) + " GO", [&](Action& action, auto&) {
            ++runs;
            c.pop(action);
            passedThePop = true;
        });
        EXPECT_EQ(result, 1) << c.script;
        EXPECT_EQ(message.GetText(), c.message) << c.script;
        EXPECT_FALSE(passedThePop) << c.script;
        EXPECT_EQ(runs, 1) << "the second GO does not run: " << c.script;
    }
}

TEST_F(ActionTest, PopReferenceGivesTheBoundVariable) {
    ScriptVariable* popped = nullptr;
    Run("A GO", [&](Action& action, ActionEnvironment&) { popped = action.PopReference(); },
        {{"A", "x"}});
    // Compares addresses: the action gets the variable itself, not a copy of it.
    EXPECT_EQ(popped, program->FindVariable("A")->GetVariable());
}

TEST_F(ActionTest, StopHelpersEndTheRunAfterTheirStep) {
    int runs = 0;
    // A run that simply reaches its end gives 0 as well, so the text OK and the count of one show
    // that the stop took effect.
    EXPECT_EQ(Run("GO GO",
                  [&](Action& action, ActionEnvironment&) {
                      ++runs;
                      action.StopProgramOk();
                  }),
              0);
    EXPECT_EQ(message.GetText(), std::string("OK"));
    EXPECT_EQ(runs, 1);

    EXPECT_EQ(Run("GO GO", [&](Action& action,
                               ActionEnvironment&) { action.StopProgramWithError("broken"); }),
              1);
    EXPECT_EQ(message.GetText(), std::string("broken"));
}

TEST(ActionWithoutEnvironment, StopsTheProgramInsteadOfPerforming) {
    // Unlike TestLanguage, the plain language has no environment, and Perform takes one by
    // reference, so it must not be entered.
    ProgramLanguage store;
    bool performed = false;
    store.AddSyntaxLine("prog ::= 'GO'",
                        std::make_unique<LambdaAction>(
                            "TestAction", [&](Action&, ActionEnvironment&) { performed = true; }));
    store.LinkSyntax();
    ProgramLanguageCode program(store);
    program.AddSourceLine(1, "GO", nullptr);
    program.Translate();
    TextString message;
    EXPECT_EQ(program.Execute(message, 0), 1);
    EXPECT_EQ(message.GetText(), std::string("No program environment for action TestAction"));
    EXPECT_FALSE(performed);
}

}  // namespace
