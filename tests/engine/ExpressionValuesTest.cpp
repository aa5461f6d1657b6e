/*
 * Checks how the engine reads texts as integers, reals and truth values, and how it writes numbers
 * as text. The checks need a live Action with a value stack, so each test hands its body to Run,
 * which stores it and executes CLEAR V; the action standing in for CLEAR then calls the body with
 * the variable V.
 */
#include "engine/FormatDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/InterpreterCoreScript.h"
#include "language/ProgramLanguageCode.h"

namespace {

// Every reading of a text is checked twice: on a computed value and through a variable. CLEAR V
// stands in for the check.
class ExpressionValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        script.StandIn(ActionClassId::ClearAction, [this](Action& action, ActionEnvironment&) {
            check(action, *action.PopReference());
        });
    }

    // Pushes the text as a value of kind 2, then as a reference to the variable holding it.
    static void PushBoth(Action& action, ScriptVariable& variable, const char* text) {
        // The stack gives back the last value first, so the first pop after this reads the
        // variable and the second reads the plain value.
        action.PushText(text);
        variable.SetText(text);
        // The reference carries no text of its own; a reading has to go through the symbol to the
        // variable.
        auto reference = std::make_unique<ProgramValue>(TextString(), ProgramValue::kReference);
        reference->SetSymbol(variable.GetSymbol());
        action.GetProgram()->PushValue(std::move(reference));
    }

    // The body runs before this returns, so it may capture the test's locals by reference.
    void Run(std::function<void(Action&, ScriptVariable&)> body) {
        check = std::move(body);
        ASSERT_EQ(script.Run("CLEAR V;"), 0) << script.message.GetText();
    }

    InterpreterCoreScript script;
    std::function<void(Action&, ScriptVariable&)> check;
};

TEST_F(ExpressionValuesTest, IntegerAndRealReadings) {
    struct Case {
        const char* text;
        int32_t integer;
        double real;
    };
    // The integer reading skips blanks inside the text and the real reading stops at them: " 1 2 "
    // is 12 but 1.0, and "- 4" is -4 but 0. Integers drop the fraction and stop at the 32-bit
    // limits. Hexadecimal and "inf" are not taken as numbers, though strtod would accept them.
    const Case cases[] = {
        {" 1 2 ", 12, 1},
        {"1 000", 1000, 1},
        {"-2.9", -2, -2.9},
        {"2.9", 2, 2.9},
        {"abc", 0, 0},
        {"", 0, 0},
        {"1e2", 100, 100},
        {"3abc", 3, 3},
        {"+5", 5, 5},
        {"007.50", 7, 7.5},
        {".5", 0, 0.5},
        {"- 4", -4, 0},
        {"0x1A", 0, 0},
        {"inf", 0, 0},
        {"1e999", 2147483647, HUGE_VAL},
        {"-99999999999", -2147483647 - 1, -99999999999.0},
    };
    Run([&](Action& action, ScriptVariable& variable) {
        for (const Case& c : cases) {
            PushBoth(action, variable, c.text);
            EXPECT_EQ(action.PopNumber(), c.integer) << "variable " << c.text;
            EXPECT_EQ(action.PopNumber(), c.integer) << "value " << c.text;
            // The two pops above used up both values, so the real reading needs a fresh pair.
            PushBoth(action, variable, c.text);
            EXPECT_EQ(action.PopDouble(), c.real) << "variable " << c.text;
            EXPECT_EQ(action.PopDouble(), c.real) << "value " << c.text;
        }
    });
}

TEST_F(ExpressionValuesTest, TruthRule) {
    struct Case {
        const char* text;
        bool truth;
    };
    // Falsehood is decided by the text, not by its numeric value: "0" is false while "0.0" and
    // "00" are true. Blanks around the word and its case don't matter.
    const Case cases[] = {{"", false},   {" false ", false}, {"\tFalse\t", false},
                          {"0", false},  {"0.0", true},      {"NO", true},
                          {"OFF", true}, {"00", true},       {"TRUE", true}};
    Run([&](Action& action, ScriptVariable& variable) {
        for (const Case& c : cases) {
            PushBoth(action, variable, c.text);
            EXPECT_EQ(action.PopBool(), c.truth) << "variable " << c.text;
            EXPECT_EQ(action.PopBool(), c.truth) << "value " << c.text;
        }
    });
}

TEST_F(ExpressionValuesTest, NumberTexts) {
    struct Case {
        double value;
        const char* text;
    };
    // Two limits show here: twelve decimals, as in 0.333333333333, and fifteen significant digits,
    // which leave 123456789.123456789 only six decimals. Trailing zeros go, and a negative value
    // that rounds to zero loses its sign.
    const Case cases[] = {
        {1.0 / 3, "0.333333333333"},
        {2.0 / 3, "0.666666666667"},
        {1e-13, "0"},
        {0.1 + 0.2, "0.3"},
        {10.0 / 4, "2.5"},
        {6.0 / 3, "2"},
        {7.5, "7.5"},
        {-0.5, "-0.5"},
        {0.25, "0.25"},
        {0, "0"},
        {-1e-13, "0"},
        {123456789.123456789, "123456789.123457"},
        {100000000000000.5, "100000000000000"},
    };
    Run([&](Action& action, ScriptVariable&) {
        for (const Case& c : cases) {
            TextString text;
            FormatDouble(c.value, text);
            EXPECT_STREQ(text.GetText(), c.text) << c.value;
            // A pushed number must turn into the same text as a direct call gives.
            action.PushDouble(c.value);
            action.PopText(text);
            EXPECT_STREQ(text.GetText(), c.text) << "pushed " << c.value;
        }
        // Going through a number drops the leading and trailing zeros of the text.
        action.PushText("007.50");
        TextString text;
        FormatDouble(action.PopDouble(), text);
        EXPECT_STREQ(text.GetText(), "7.5");

        // Only the presence of an exponent is checked, not the exact form.
        TextString large;
        FormatDouble(1e30, large);
        EXPECT_NE(large.Find('e'), -1) << large.GetText();
    });
}

// The width counts the minus sign, so -3 in width 4 has three digits, and a number longer than the
// width is kept whole.
TEST_F(ExpressionValuesTest, PaddedIntegers) {
    Run([&](Action& action, ScriptVariable&) {
        TextString text;
        action.PushPaddedInteger(7, 4);
        action.PopText(text);
        EXPECT_STREQ(text.GetText(), "0007");
        action.PushPaddedInteger(-3, 4);
        action.PopText(text);
        EXPECT_STREQ(text.GetText(), "-003");
        action.PushPaddedInteger(1234, 2);
        action.PopText(text);
        EXPECT_STREQ(text.GetText(), "1234");
    });
}

}  // namespace
