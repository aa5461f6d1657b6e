// INPUT in background mode, where nobody can answer: every collected item writes a warning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/EngineApp.h"
#include "engine/InterpreterCoreScript.h"
#include "engine/OutputTarget.h"
#include "engine/ProgramEnvironment.h"

namespace {

TEST(InputStatementsTest, InBackgroundModeEachItemOnlyWritesAWarning) {
    InterpreterCoreScript script;
    // SLEEP stands for the engine's -b option, with the output on the console.
    script.StandIn(ActionClassId::SleepAction, [](Action& action, ActionEnvironment& environment) {
        // The statement's operand, the 0 of SLEEP 0, is taken off here although its value is not
        // used.
        TextString ignored;
        action.PopText(ignored);
        EngineApp& application = ProgramEnvironment::Of(environment).GetApplication();
        application.SetBackground(true);
        application.GetOutput().SetEcho(true);
    });
    testing::internal::CaptureStdout();
    // SLEEP comes first so that the INPUT statements after it already run in background mode.
    const int32_t result = script.Run(
        "SLEEP 0; N = \"x\"; F = \"\"; INPUT CANCEL C; INPUT TEXT \"hello\";"
        "INPUT EDIT N \"Name\"; INPUT FLAG F \"Verbose\"; INPUT NOW; INPUT NOW; LOG N & F;");
    // Fetched before the assertion, which would leave the test on failure with stdout still
    // captured.
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 0) << script.message.GetText();
    // The match is one unbroken run of text, so nothing may come between the last warning and the
    // LOG line. That line is "x" because N keeps its "x" and F its empty text.
    EXPECT_THAT(output, testing::HasSubstr("Frelk Input\n"
                                           "Warning: Program Variable used before set: \n"
                                           "Warning: Program Variable used before set: Name\n"
                                           "Warning: Program Variable used before set: Verbose\n"
                                           "x\n"));
    // Input that nobody answered does not count as cancelled.
    EXPECT_EQ(script.Variable("C").GetText(), "FALSE");
}

}  // namespace
