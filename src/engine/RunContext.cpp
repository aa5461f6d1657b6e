/*
 * Registers a run with its environment for as long as the object lives, and detaches the program's
 * variables when it goes. In between it passes notes to the environment's log and decides what a
 * cancelled input window does to the program.
 */
#include "engine/RunContext.h"

#include "engine/ProgramEnvironment.h"
#include "engine/ProgramVariable.h"
#include "language/InputWindowInterface.h"
#include "language/ProgramLanguageCode.h"
#include "language/VariableSymbol.h"

RunContext::RunContext(ProgramEnvironment& environment, ProgramLanguageCode* program)
    : environment(environment), program(program) {
    environment.SetRunContext(this);
}

// The environment and the program's variables outlive the run; none of them keeps a pointer
// to it.
RunContext::~RunContext() {
    // Another context may have been registered since; its registration is left alone.
    if (environment.GetRunContext() == this) {
        environment.SetRunContext(nullptr);
    }
    if (program == nullptr) {
        return;
    }
    for (ListItem* item = program->GetVariables().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        ProgramValue* bound = static_cast<VariableSymbol*>(item)->GetVariable();
        // The cast gives null for a symbol without a value and for values of other kinds.
        auto* variable = dynamic_cast<ProgramVariable*>(bound);
        if (variable != nullptr && variable->GetRunContext() == this) {
            // This may still write a note through this context, which works because the
            // environment reference outlives the run.
            variable->LeaveRunContext();
        }
    }
}

void RunContext::WriteNote(const TextString& text) {
    environment.WriteOutputLine(ActionEnvironment::kNoteLine, text);
}

void RunContext::CheckInputCancelled() {
    if (inputWindow == nullptr) {
        return;
    }
    const bool confirmed = inputWindow->Show();
    // The variable set on the run takes precedence over the window's own.
    ScriptVariable* cancel =
        cancelVariable != nullptr ? cancelVariable : inputWindow->GetCancelVariable();
    if (cancel != nullptr) {
        // Set after a confirmation too, so an earlier TRUE does not linger. After a cancel the
        // program runs on and must test the variable itself.
        cancel->SetBool(!confirmed);
    } else if (!confirmed && program != nullptr) {
        program->StopProgram(1, "Program cancelled by user");
    }
}
