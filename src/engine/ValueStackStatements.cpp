/*
 * Connects the PUSH, PULL and STACKSIZE actions to the run's list of value stacks. ParseVar queues
 * one variable per name, and Push then drains that queue, so the names must be performed before
 * PUSH itself. PUSH and PULL get their stack name from an option slot of the environment, while
 * STACKSIZE pops it from the action.
 */
#include "engine/ValueStackStatements.h"

#include "engine/ProgramEnvironment.h"
#include "engine/ProgramVariable.h"
#include "language/Action.h"
#include "language/Actions.h"
#include "language/OptionSetterActions.h"

void ValueStackStatements::ParseVar(Action& action, ProgramEnvironment& environment) {
    environment.AddPendingVariable(action.PopReference());
}

void ValueStackStatements::Push(Action& /*action*/, ProgramEnvironment& environment) {
    TextString stackName;
    environment.optionTexts[PushOnAction::kIndex].MoveTo(stackName);
    ValueStackFrame& frame = environment.GetValueStack().PushFrame(stackName);
    // Runs until no variable is pending, so none is left over for the next statement that uses the
    // queue.
    while (ProgramVariable* variable = environment.TakePendingVariable()) {
        frame.Save(*variable);
    }
}

void ValueStackStatements::Pull(Action& /*action*/, ProgramEnvironment& environment) {
    TextString stackName;
    environment.optionTexts[PullFromAction::kIndex].MoveTo(stackName);
    // Decides between deleting the whole stack and restoring its newest frame.
    const bool clear = environment.optionFlags[PullClearAction::kIndex].Take() != 0;
    environment.GetValueStack().Pull(stackName, clear);
}

void ValueStackStatements::StackSize(Action& action, ProgramEnvironment& environment) {
    TextString stackName;
    action.PopText(stackName);
    // Pushes 0 for a name that has no stack; a blank name asks for the unnamed one.
    action.PushInteger(environment.GetValueStack().GetStackSize(stackName));
}

void ParseVarAction::Perform(ProgramEnvironment& environment) {
    ValueStackStatements::ParseVar(*this, environment);
}

void PushAction::Perform(ProgramEnvironment& environment) {
    ValueStackStatements::Push(*this, environment);
}

void PullAction::Perform(ProgramEnvironment& environment) {
    ValueStackStatements::Pull(*this, environment);
}

void StacksizeAction::Perform(ProgramEnvironment& environment) {
    ValueStackStatements::StackSize(*this, environment);
}
