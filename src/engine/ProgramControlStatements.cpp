/*
 * Moves a run between numbered labels: conditions, loops and calls pop their operands and level
 * number, then jump or let the run go on with the next action. A FOR statement puts an iterator on
 * the environment's loop list and jumps to NEXT, which decides whether the body runs. A call
 * leaves a return point in the environment, and RETURN takes the newest one back. Operands come
 * off the stack in reverse order, with the level number last.
 */
#include "engine/ProgramControlStatements.h"

#include <memory>

#include "engine/ForInIterator.h"
#include "engine/ForToIterator.h"
#include "engine/ProgramEnvironment.h"
#include "engine/ProgramVariable.h"
#include "language/Action.h"
#include "language/ProgramLanguageCode.h"

namespace {

// A label number counts only together with its statement's level, so equal values here do not
// clash. They must match the numbers the translator places.
constexpr int32_t kCallReturnLabel = 1;
constexpr int32_t kProcedureEndLabel = 1;
constexpr int32_t kIfElseLabel = 1;
constexpr int32_t kIfEndLabel = 2;
constexpr int32_t kWhileConditionLabel = 1;
constexpr int32_t kWhileEndLabel = 2;
constexpr int32_t kForBodyLabel = 1;
constexpr int32_t kForNextLabel = 2;
constexpr int32_t kForEndLabel = 3;

// Puts a new loop on the FOR list and lets NEXT fetch its first value.
void StartLoop(Action& action, ProgramEnvironment& environment,
               std::unique_ptr<ForLoopIterator> iterator) {
    // Read before the move, which leaves the iterator pointer null.
    const int32_t level = iterator->GetLevel();
    environment.PushForLoop(std::move(iterator));
    // If the iterator has no value to give, NEXT pops the loop at once and the body never runs.
    action.GetProgram()->JumpToLabel(level, kForNextLabel);
}

void StopWithName(Action& action, const char* message, const char* name) {
    TextString text(message);
    text.Append(name);
    action.StopProgramWithError(text);
}

}  // namespace

void ProgramControlStatements::Call(Action& action, ProgramEnvironment& environment) {
    ProgramVariable* procedure = action.PopReference();
    const int32_t level = action.ExtractLevelNumberFromStack();
    // Checked before the push: at depth 99,999 a call still goes through, at 100,000 the program
    // stops.
    if (environment.GetCallDepth() >= kMaxCallDepth) {
        StopWithName(action,
                     "Procedure calls nested too deeply in CALL statement: ", procedure->GetName());
        return;
    }
    environment.PushReturnLevel(level, kCallReturnLabel);
    if (!action.GetProgram()->JumpToProcedure(procedure->GetSymbol())) {
        StopWithName(action, "Undefined procedure name in CALL statement: ", procedure->GetName());
    }
}

void ProgramControlStatements::Procedure(Action& action, ProgramEnvironment& /*environment*/) {
    action.GetProgram()->JumpToLabel(action.ExtractLevelNumberFromStack(), kProcedureEndLabel);
}

void ProgramControlStatements::Return(Action& action, ProgramEnvironment& environment) {
    int32_t level = 0;
    int32_t label = 0;
    if (!environment.PopReturnLevel(level, label)) {
        action.StopProgramOk();
        return;
    }
    action.GetProgram()->JumpToLabel(level, label);
}

void ProgramControlStatements::If(Action& action, ProgramEnvironment& /*environment*/) {
    const bool condition = action.PopBool();
    const int32_t level = action.ExtractLevelNumberFromStack();
    // The jump to label 1 fails when the statement has no ELSE part, and label 2 is then the
    // target. A true condition jumps nowhere and runs into the THEN part.
    if (!condition && !action.GetProgram()->JumpToLabel(level, kIfElseLabel)) {
        action.GetProgram()->JumpToLabel(level, kIfEndLabel);
    }
}

void ProgramControlStatements::Else(Action& action, ProgramEnvironment& /*environment*/) {
    // Reached when the THEN part has run to its end; a false condition enters the ELSE part behind
    // this action.
    action.GetProgram()->JumpToLabel(action.ExtractLevelNumberFromStack(), kIfEndLabel);
}

void ProgramControlStatements::While(Action& action, ProgramEnvironment& /*environment*/) {
    const bool condition = action.PopBool();
    const int32_t level = action.ExtractLevelNumberFromStack();
    if (!condition) {
        action.GetProgram()->JumpToLabel(level, kWhileEndLabel);
    }
}

void ProgramControlStatements::Wend(Action& action, ProgramEnvironment& /*environment*/) {
    // Jumps in front of the condition, not to the WHILE action, so that the condition is evaluated
    // afresh for every turn.
    action.GetProgram()->JumpToLabel(action.ExtractLevelNumberFromStack(), kWhileConditionLabel);
}

void ProgramControlStatements::ForTo(Action& action, ProgramEnvironment& environment) {
    // For FOR I = 1 TO 5 the 5 is on top of the stack, then the 1, then the variable and the
    // level.
    const int32_t last = action.PopNumber();
    const int32_t first = action.PopNumber();
    ProgramVariable* variable = action.PopReference();
    const int32_t level = action.ExtractLevelNumberFromStack();
    StartLoop(action, environment, std::make_unique<ForToIterator>(variable, level, first, last));
}

void ProgramControlStatements::ForInExpression(Action& action, ProgramEnvironment& environment) {
    TextString value;
    action.PopText(value);
    environment.AddForInValue(value);
}

void ProgramControlStatements::ForIn(Action& action, ProgramEnvironment& environment) {
    ProgramVariable* variable = action.PopReference();
    const int32_t level = action.ExtractLevelNumberFromStack();
    // The iterator needs the environment because the values wait there; ForInExpression must have
    // run for them before this.
    StartLoop(action, environment, std::make_unique<ForInIterator>(variable, level, environment));
}

void ProgramControlStatements::ForNext(Action& action, ProgramEnvironment& environment) {
    ForLoopIterator* loop = environment.GetCurrentForLoop();
    if (loop == nullptr) {
        return;
    }
    if (loop->Next()) {
        action.GetProgram()->JumpToLabel(loop->GetLevel(), kForBodyLabel);
    } else {
        // The pop makes the enclosing loop current again. No jump is needed, as the run goes on
        // behind NEXT by itself.
        environment.PopForLoop();
    }
}

void ProgramControlStatements::ForExit(Action& action, ProgramEnvironment& environment) {
    const ForLoopIterator* loop = environment.GetCurrentForLoop();
    if (loop == nullptr) {
        return;
    }
    const int32_t level = loop->GetLevel();
    environment.PopForLoop();
    action.GetProgram()->JumpToLabel(level, kForEndLabel);
}

void ProgramControlStatements::Clear(Action& action, ProgramEnvironment& /*environment*/) {
    action.PopReference()->Clear();
}
