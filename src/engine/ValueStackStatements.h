#pragma once

class Action;
class ProgramEnvironment;

// The procedures of PUSH, PULL and STACKSIZE, and of the variable-list clause that PUSH shares
// with PARSE, COMMON, UPPER and LOWER. Each is the whole Perform of its action.
class ValueStackStatements {
public:
    // A name of the list: appends the popped variable to the pending variables.
    static void ParseVar(Action& action, ProgramEnvironment& environment);
    // PUSH names [ON stack]: saves the lines of the pending variables as a new frame.
    static void Push(Action& action, ProgramEnvironment& environment);
    // PULL [FROM stack] [CLEAR]: restores the newest frame, or deletes the stack.
    static void Pull(Action& action, ProgramEnvironment& environment);
    // STACKSIZE(stack): pushes the number of frames.
    static void StackSize(Action& action, ProgramEnvironment& environment);
};
