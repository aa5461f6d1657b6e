/*
 * Runs EXAMINE twice in one script to check that each clause reaches its own slot and does not
 * carry over to the next statement. The replacement procedure writes the names it finds into the
 * listed variable, which the test reads back afterwards.
 */
#include <gtest/gtest.h>

#include "engine/InterpreterCoreScript.h"
#include "language/grammar/OptionIndex.h"

namespace {

// EXAMINE with a stand-in procedure: it takes the clauses it owns and reports which were given.
TEST(ClauseSetters, EachClauseFillsItsOwnSlotForOneStatement) {
    InterpreterCoreScript script;
    script.StandIn(ActionClassId::ExamineAction, [](Action&, ActionEnvironment& environment) {
        ScriptVariable* status = environment.optionSlots[OptionIndex::ExamineStatusAction].Take();
        ScriptVariable* into = environment.optionSlots[OptionIndex::ExamineIntoAction].Take();
        ScriptVariable* count = environment.optionSlots[OptionIndex::ExamineCountAction].Take();
        ScriptVariable* examined = environment.optionSlots[OptionIndex::ExamineListAction].Take();
        if (examined != nullptr) {
            // INTO is written before COUNT although the script gives COUNT first, so I|C shows
            // that slots follow the clause, not its position.
            examined->AppendLine(into != nullptr ? into->GetName() : "-");
            examined->AppendLine(count != nullptr ? count->GetName() : "-");
        }
        if (status != nullptr) {
            status->SetText("OK");
        }
    });
    // S is emptied between the statements, so that a STATUS slot left over from the first would
    // show as text in it.
    ASSERT_EQ(script.Run("R1 = \"\"; R2 = \"\"; S = \"\";"
                         "EXAMINE LIST(R1) COUNT C INTO I STATUS S; S = \"\"; EXAMINE LIST(R2);"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("R1"), "I|C");
    EXPECT_EQ(script.Lines("R2"), "-|-");
    EXPECT_EQ(script.Variable("S").GetLineCount(), 0);
}

}  // namespace
