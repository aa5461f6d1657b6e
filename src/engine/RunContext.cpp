#include "engine/RunContext.h"

#include "engine/InputWindowInterface.h"
#include "engine/ProgramEnvironment.h"
#include "engine/ProgramVariable.h"
#include "language/ProgramLanguageCode.h"

RunContext::RunContext(ProgramEnvironment& environment, ProgramLanguageCode* program)
    : environment(environment), program(program) {
    environment.SetRunContext(this);
}

RunContext::~RunContext() {
    if (environment.GetRunContext() == this) {
        environment.SetRunContext(nullptr);
    }
}

void RunContext::CheckInputCancelled() {
    if (inputWindow == nullptr) {
        return;
    }
    const bool confirmed = inputWindow->Show();
    if (cancelVariable != nullptr) {
        cancelVariable->SetBool(!confirmed);
    } else if (!confirmed && program != nullptr) {
        program->StopProgram(1, "Program cancelled by user");
    }
}
