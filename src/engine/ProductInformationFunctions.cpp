// The functions that tell a script about the engine that runs it.
#include "engine/EngineApp.h"
#include "engine/Language.h"
#include "engine/ProductTexts.h"
#include "language/Actions.h"

void FrelkVersionAction::Perform(ProgramEnvironment& /*environment*/) {
    PushText(ProductTexts::kVersion);
}

void FrelkCopyrightAction::Perform(ProgramEnvironment& /*environment*/) {
    PushText(ProductTexts::kCopyright);
}

void FrelkEmailAction::Perform(ProgramEnvironment& /*environment*/) {
    PushText(ProductTexts::kEmail);
}

void FrelkAuthorAction::Perform(ProgramEnvironment& /*environment*/) {
    TextString author(ProductTexts::kAuthor);
    author.Append(" (E-mail: ");
    author.Append(ProductTexts::kAuthorEmail);
    author.Append(")");
    PushText(author);
}

void FrelkCompiledAction::Perform(ProgramEnvironment& /*environment*/) {
    PushText(ProductTexts::Compiled());
}

// True for a packaged application: a script file with a header.
void FrelkApplicationAction::Perform(ProgramEnvironment& /*environment*/) {
    PushBool(Language::RunOf(*this).HasProgramHeader());
}
