#include <gtest/gtest.h>

#include "engine/EngineScript.h"
#include "language/OptionSetterActions.h"

namespace {

// A statement in the manner of EXAMINE: its procedure takes the three clauses it owns and
// reports which were given.
TEST(ClauseSetters, EachClauseFillsItsOwnSlotForOneStatement) {
    EngineScript script;
    script.Bind("prog    ::= stmt ...", nullptr);
    script.Bind("stmt    ::= examine ';' | set ';'", nullptr);
    script.Bind(
        "examine ::= 'EXAMINE' <name> [ examopt ... ]",
        [](Action& action, ProgramEnvironment& environment) {
            ProgramVariable* status = environment.optionSlots[ExamineStatusAction::kIndex].Take();
            ProgramVariable* examined = environment.optionSlots[ExamineListAction::kIndex].Take();
            ProgramVariable* wanted = environment.optionSlots[ExamineFindvarAction::kIndex].Take();
            ProgramVariable* report = action.PopReference();
            report->AppendLine(examined != nullptr ? examined->GetName() : "-");
            report->AppendLine(wanted != nullptr ? wanted->GetName() : "-");
            if (status != nullptr) {
                status->SetText("OK");
            }
        });
    script.Bind("examopt ::= examstat | examlist | examfind", nullptr);
    script.BindAction<ExamineStatusAction>("examstat ::= 'STATUS' <name>");
    script.BindAction<ExamineListAction>("examlist ::= 'LIST' '(' <name> ')'");
    script.BindAction<ExamineFindvarAction>("examfind ::= 'FIND' 'LIST' '(' <name> ')'");
    script.Bind("set     ::= 'CLEAR' <name>",
                [](Action& action, ProgramEnvironment&) { action.PopReference()->SetText(""); });
    script.LinkSyntax();

    ASSERT_EQ(script.Run("EXAMINE R1 FIND LIST(F) LIST(L) STATUS S; CLEAR S; EXAMINE R2;"), 0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("R1"), "L|F");
    EXPECT_EQ(script.Lines("R2"), "-|-");
    EXPECT_EQ(script.Variable("S").GetLineCount(), 0);
}

}  // namespace
