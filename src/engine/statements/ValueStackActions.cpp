// PUSH, PULL and STACKSIZE, and the variable-list clause that PUSH shares with PARSE, COMMON,
// UPPER and LOWER.
#include "engine/ProgramEnvironment.h"
#include "engine/ValueStackList.h"
#include "language/Actions.h"

// A name of the list: appends the popped variable to the pending variables.
void ParseVarAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment::Of(environment).AddPendingVariable(PopReference());
}

// PUSH names [ON stack]: saves the lines of the pending variables as a new frame.
void PushAction::Perform(ActionEnvironment& environment) {
    const TextString stackName = environment.TakeText(OptionIndex::PushOnAction);
    ValueStack& stack = environment.Family<ValueStackList>().PushFrame(stackName);
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    while (ScriptVariable* variable = core.TakePendingVariable()) {
        stack.Save(*variable);
    }
}

// PULL [FROM stack] [CLEAR]: restores the newest frame, or deletes the stack.
void PullAction::Perform(ActionEnvironment& environment) {
    const TextString stackName = environment.TakeText(OptionIndex::PullFromAction);
    const bool clear = environment.TakeFlag(OptionIndex::PullClearAction);
    environment.Family<ValueStackList>().Pull(stackName, clear);
}

// STACKSIZE(stack): the number of frames.
void StacksizeAction::Perform(ActionEnvironment& environment) {
    TextString stackName;
    PopText(stackName);
    PushInteger(environment.Family<ValueStackList>().GetStackSize(stackName));
}
