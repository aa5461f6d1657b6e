#pragma once

#include <cstdint>

class Action;
class ProgramEnvironment;

// The procedures of the statements that steer a run: procedure calls, conditions, loops and
// CLEAR. Each is the whole Perform of its action. The translator places numbered labels around
// every such statement; the procedures pop the statement's level number and jump to them:
//
//   IF     label 1 starts the ELSE part, label 2 lies behind the statement
//   WHILE  label 1 lies in front of the condition, label 2 behind WEND
//   FOR    label 1 starts the body, label 2 lies in front of NEXT, label 3 behind it
//   CALL   label 1 lies behind the CALL; PROC's label 1 lies behind the procedure body
class ProgramControlStatements {
public:
    // The deepest nesting of procedure calls; one call more stops the program.
    static constexpr int32_t kMaxCallDepth = 100'000;

    // CALL name: remembers the way back and jumps to the procedure.
    static void Call(Action& action, ProgramEnvironment& environment);
    // PROC reached in the normal flow: jumps over the procedure body.
    static void Procedure(Action& action, ProgramEnvironment& environment);
    // RETURN and EXITPROC: back behind the newest CALL; outside a call the program ends with
    // result 0.
    static void Return(Action& action, ProgramEnvironment& environment);

    static void If(Action& action, ProgramEnvironment& environment);
    static void Else(Action& action, ProgramEnvironment& environment);
    static void While(Action& action, ProgramEnvironment& environment);
    static void Wend(Action& action, ProgramEnvironment& environment);

    // FOR name = first TO last.
    static void ForTo(Action& action, ProgramEnvironment& environment);
    // One expression of FOR name IN ...: collects its value for ForIn.
    static void ForInExpression(Action& action, ProgramEnvironment& environment);
    // FOR name IN ...: loops over the values collected.
    static void ForIn(Action& action, ProgramEnvironment& environment);
    static void ForNext(Action& action, ProgramEnvironment& environment);
    static void ForExit(Action& action, ProgramEnvironment& environment);

    // One name of CLEAR: empties that variable.
    static void Clear(Action& action, ProgramEnvironment& environment);
};
