#include "engine/ProgramEnvironment.h"

#include <gtest/gtest.h>

#include "language/OptionSetterActions.h"
#include "language/ProgramLanguage.h"
#include "language/ProgramLanguageCode.h"

namespace {

class EnvironmentLanguage : public ProgramLanguage {
public:
    ProgramEnvironment* GetEnvironment() override { return &environment; }

    ProgramEnvironment environment;
};

TEST(ProgramEnvironment, OptionSettersReachItsRecord) {
    EnvironmentLanguage language;
    language.AddSyntaxLine("stmt ::= nowait 'GO'", nullptr);
    language.AddSyntaxLine("nowait ::= 'NOWAIT'", std::make_unique<ExecNowaitAction>());
    language.LinkSyntax();
    ProgramLanguageCode program(language);
    program.AddSourceLine(1, "NOWAIT GO", nullptr);
    program.Translate();

    ASSERT_EQ(language.environment.optionFlags[26].Get(), 0);
    TextString message;
    EXPECT_EQ(program.Execute(message, nullptr, 0), 0) << message.GetText();
    EXPECT_EQ(language.environment.optionFlags[26].Take(), 1);
    EXPECT_EQ(&GetStatementOptions(language.environment),
              static_cast<StatementOptions*>(&language.environment));
}

}  // namespace
