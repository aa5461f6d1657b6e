// The functions that tell a script about the engine that runs it.
#include "engine/EngineApp.h"
#include "engine/ProductTexts.h"
#include "engine/ProgramEnvironment.h"
#include "language/Actions.h"

void FrelkVersionAction::Perform(ActionEnvironment& /*environment*/) {
    PushText(ProductTexts::kVersion);
}

void FrelkCopyrightAction::Perform(ActionEnvironment& /*environment*/) {
    PushText(ProductTexts::kCopyright);
}

void FrelkEmailAction::Perform(ActionEnvironment& /*environment*/) {
    PushText(ProductTexts::kEmail);
}

void FrelkAuthorAction::Perform(ActionEnvironment& /*environment*/) {
    TextString author(ProductTexts::kAuthor);
    author.Append(" (E-mail: ");
    author.Append(ProductTexts::kAuthorEmail);
    author.Append(")");
    PushText(author);
}

void FrelkCompiledAction::Perform(ActionEnvironment& /*environment*/) {
    PushText(ProductTexts::Compiled());
}

// True for a packaged application: a script file with a header.
void FrelkApplicationAction::Perform(ActionEnvironment& environment) {
    PushBool(ProgramEnvironment::Of(environment).GetApplication().HasProgramHeader());
}
