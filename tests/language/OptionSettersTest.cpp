/*
 * Checks that an option setter stores its operand in its own member of the option record and that
 * a statement can take it from there. One test runs the setters of the class table directly,
 * against a hand-made stack. The others go through OptionSetterTest, whose Run binds two setters
 * to OPT1 and OPT2 and executes a script in which GO plays the statement. Setters run before GO
 * and leave their values in the environment, where Take or MoveTo fetches and clears them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "language/ProgramLanguageCode.h"
#include "language/TestLanguage.h"
#include "language/grammar/GrammarTables.h"

namespace {

// The order matters: the values index the arrays counts and seen below.
enum class Kind { Flag, Text, Slot };

struct SetterRow {
    ActionClassId id;
    const char* name;
    Kind kind;
    int32_t index;
};

// Every setter row of the action class table.
const std::vector<SetterRow>& SetterRows() {
    static const std::vector<SetterRow> rows = [] {
        std::vector<SetterRow> setters;
        std::size_t id = 0;
        for (const ActionClassRow& row : ActionClassRows()) {
            // Counts on for the procedure rows too, although they are skipped, because the id is
            // the position in the whole table.
            const auto classId = static_cast<ActionClassId>(id++);
            if (row.kind == ActionKind::kFlag) {
                setters.push_back({classId, row.name, Kind::Flag, row.index});
            } else if (row.kind == ActionKind::kText) {
                setters.push_back({classId, row.name, Kind::Text, row.index});
            } else if (row.kind == ActionKind::kSlot) {
                setters.push_back({classId, row.name, Kind::Slot, row.index});
            }
        }
        return setters;
    }();
    return rows;
}

template <ActionClassId First, ActionClassId Second>
std::vector<std::unique_ptr<Action>> Make() {
    // Filled by push_back because an initializer list would have to copy the unique_ptrs.
    std::vector<std::unique_ptr<Action>> setters;
    setters.push_back(MakeOptionSetter(First));
    setters.push_back(MakeOptionSetter(Second));
    return setters;
}

// Runs option setters the way a statement's line does: its operands pushed, then the setter.
// In "X = 'a' OPT ..." the variable X is set first, so a text option sees X's text at that point.
class OptionSetterTest : public ::testing::Test {
protected:
    // Binds a variable for every name of the script, translates the script with the given
    // setters bound to OPT1, OPT2 and a statement GO whose procedure is the given one, and runs.
    int32_t Run(
        const char* script, std::vector<std::unique_ptr<Action>> setters,
        LambdaAction::Body statement = [](Action&, ActionEnvironment&) {}) {
        language.ClearSyntax();
        language.AddSyntaxLine("prog ::= stmt ...", nullptr);
        language.AddSyntaxLine("stmt ::= opt1 | opt2 | set | go", nullptr);
        // The language takes over the setter. Run needs two of them even if the script uses only
        // OPT1, and at() throws if one is missing.
        language.AddSyntaxLine("opt1 ::= 'OPT1' [ operand ]", std::move(setters.at(0)));
        language.AddSyntaxLine("opt2 ::= 'OPT2' [ operand ]", std::move(setters.at(1)));
        language.AddSyntaxLine("operand ::= <name> | <string>", nullptr);
        language.AddSyntaxLine(
            "set ::= 'SET' <name> <string>",
            std::make_unique<LambdaAction>("SetAction", [](Action& action, ActionEnvironment&) {
                TextString text;
                // The string was written last, so it lies on top and must be popped before the
                // reference.
                action.PopText(text);
                action.PopReference()->SetText(text);
            }));
        language.AddSyntaxLine("go ::= 'GO'",
                               std::make_unique<LambdaAction>("GoAction", std::move(statement)));
        language.LinkSyntax();
        program = std::make_unique<ProgramLanguageCode>(language);
        program->AddSourceLine(1, script, nullptr);
        program->Translate();
        // Translate has entered the script's names by now. Each gets an empty variable, so that
        // popping a reference to it does not stop the program.
        for (ListItem* item = program->GetVariables().GetFirst(); item != nullptr;
             item = item->GetNext()) {
            static_cast<VariableSymbol*>(item)->SetValue(std::make_unique<TestVariable>(""));
        }
        return program->Execute(message, 0);
    }

    ScriptVariable* Variable(const char* name) const {
        return program->FindVariable(name)->GetVariable()->AsVariable();
    }

    // The record belongs to the language, not to the program, so it can be read after a run and
    // keeps untaken options for the next one.
    StatementOptions& options() { return language.environment; }

    TestLanguage language;
    std::unique_ptr<ProgramLanguageCode> program;
    TextString message;
};

TEST(OptionSetterClasses, EachSetsExactlyItsOwnMember) {
    const std::size_t counts[] = {228, 253, 146};
    std::size_t seen[3] = {};
    for (const SetterRow& row : SetterRows()) {
        const std::unique_ptr<Action> setter = MakeOptionSetter(row.id);
        EXPECT_EQ(setter->GetName().GetText(), std::string(row.name));

        // A new language for each setter, so that options set by earlier rows are not in the
        // record.
        TestLanguage language;
        ProgramLanguageCode program(language);
        auto* symbol = program.FindOrCreateVariable("V");
        symbol->SetValue(std::make_unique<TestVariable>("text"));
        auto reference = std::make_unique<ProgramValue>(TextString(), ProgramValue::kReference);
        reference->SetSymbol(symbol);
        // A flag setter takes no operand; one pushed for it would stay on the stack and fail the
        // last check of the loop.
        if (row.kind != Kind::Flag) {
            program.PushValue(std::move(reference));
        }
        setter->Execute(program);

        // Starts with nothing set and gets the one member this row should change. Comparing the
        // whole records then also catches a setter that writes to a second member.
        StatementOptions expected;
        switch (row.kind) {
            case Kind::Flag:
                expected.optionFlags[row.index].Set(1);
                break;
            case Kind::Text:
                expected.optionTexts[row.index] = "text";
                break;
            case Kind::Slot:
                expected.optionSlots[row.index].Set(symbol->GetVariable()->AsVariable());
                break;
        }
        ++seen[static_cast<int>(row.kind)];
        const StatementOptions& actual = language.environment;
        for (int32_t i = 0; i < StatementOptions::kFlagCount; ++i) {
            ASSERT_EQ(actual.optionFlags[i].Get(), expected.optionFlags[i].Get()) << row.name;
        }
        for (int32_t i = 0; i < StatementOptions::kTextCount; ++i) {
            ASSERT_STREQ(actual.optionTexts[i].GetText(), expected.optionTexts[i].GetText())
                << row.name;
        }
        for (int32_t i = 0; i < StatementOptions::kSlotCount; ++i) {
            ASSERT_EQ(actual.optionSlots[i].Get(), expected.optionSlots[i].Get()) << row.name;
        }
        EXPECT_EQ(program.PopValue(), nullptr) << row.name << " takes its operand";
    }
    EXPECT_EQ(seen[0], counts[0]);
    EXPECT_EQ(seen[1], counts[1]);
    EXPECT_EQ(seen[2], counts[2]);
}

TEST_F(OptionSetterTest, FlagGivenTwiceIsOneGivenOptionAndTakingResetsIt) {
    std::vector<uint8_t> taken;
    auto takeFlag = [&](Action&, ActionEnvironment& environment) {
        // Both options set the same flag to 1 rather than counting, so the first GO takes 1 and
        // the second finds 0.
        taken.push_back(environment.optionFlags[26].Take());
    };
    Run("OPT1 OPT2 GO GO", Make<ActionClassId::ExecNowaitAction, ActionClassId::ExecNowaitAction>(),
        takeFlag);
    EXPECT_EQ(taken, (std::vector<uint8_t>{1, 0}));
}

TEST_F(OptionSetterTest, TextOptionCopiesTheCurrentTextAndTheLaterOneWins) {
    TextString seen;
    // X changes after OPT1 has run, and GO still finds "first", so the setter copied the text
    // instead of keeping the variable. OPT2 is not used here; its setter only fills the second
    // place.
    Run("SET X \"first\" OPT1 X SET X \"changed\" GO",
        Make<ActionClassId::ExecDirectoryAction, ActionClassId::ParmFileAction>(),
        [&](Action&, ActionEnvironment& environment) { environment.optionTexts[15].MoveTo(seen); });
    EXPECT_STREQ(seen.GetText(), "first") << "the variable's text when the option was set";
    EXPECT_TRUE(options().optionTexts[15].IsEmpty()) << "taken";

    // Without a GO nothing takes the text, so the last of the three settings is still there after
    // the run.
    Run("OPT1 \"a\" OPT2 \"b\" OPT1 \"c\"",
        Make<ActionClassId::ExecDirectoryAction, ActionClassId::ExecDirectoryAction>());
    EXPECT_STREQ(options().optionTexts[15].GetText(), "c");
}

TEST_F(OptionSetterTest, SlotOptionKeepsTheLaterVariableUntilTaken) {
    ScriptVariable* taken = nullptr;
    Run("OPT1 A OPT2 B GO",
        Make<ActionClassId::ExecReturnAction, ActionClassId::ExecReturnAction>(),
        [&](Action&, ActionEnvironment& environment) {
            // A slot holds the variable itself, not its text. B replaced A, and taking it leaves
            // the slot null.
            taken = environment.optionSlots[2].Take();
        });
    EXPECT_EQ(taken, Variable("B"));
    EXPECT_EQ(options().optionSlots[2].Get(), nullptr);
}

TEST_F(OptionSetterTest, SlotOptionWithoutAVariableStopsTheProgram) {
    // A string is no reference, so the setter's pop ends the run before the slot is written, and
    // GO is not reached.
    EXPECT_EQ(Run("OPT1 \"text\" GO",
                  Make<ActionClassId::ExecReturnAction, ActionClassId::ExecOutputAction>()),
              1);
    EXPECT_STREQ(message.GetText(), "No variable on the program stack in action ExecReturnAction");
    EXPECT_EQ(options().optionSlots[2].Get(), nullptr);
}

}  // namespace
