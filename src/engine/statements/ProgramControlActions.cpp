// The statements that steer a run: procedure calls, conditions, loops, CLEAR and TRACEDUMP. The
// translator places numbered labels around every such statement; the procedures pop the
// statement's level number and jump to them:
//
//   IF     label 1 starts the ELSE part, label 2 lies behind the statement
//   WHILE  label 1 lies in front of the condition, label 2 behind WEND
//   FOR    label 1 starts the body, label 2 lies in front of NEXT, label 3 behind it
//   CALL   label 1 lies behind the CALL; PROC's label 1 lies behind the procedure body

#include <cstdint>
#include <memory>

#include "datastores/objects/ObjectStoreState.h"
#include "engine/EngineApp.h"
#include "engine/ForFilesIterator.h"
#include "engine/ForInIterator.h"
#include "engine/ForListIterator.h"
#include "engine/ForObjectsIterator.h"
#include "engine/ForToIterator.h"
#include "engine/ForWordsIterator.h"
#include "engine/IfShortcut.h"
#include "engine/Language.h"
#include "engine/ProgramEnvironment.h"
#include "engine/ProgramVariable.h"
#include "language/Actions.h"
#include "language/ProgramLanguageCode.h"

namespace {

constexpr int32_t kCallReturnLabel = 1;
constexpr int32_t kProcedureEndLabel = 1;
constexpr int32_t kIfElseLabel = 1;
constexpr int32_t kIfEndLabel = 2;
constexpr int32_t kWhileConditionLabel = 1;
constexpr int32_t kWhileEndLabel = 2;
constexpr int32_t kForBodyLabel = 1;
constexpr int32_t kForNextLabel = 2;
constexpr int32_t kForEndLabel = 3;

// The deepest nesting of procedure calls. Every active call keeps a return point, so an
// endless recursion would otherwise take all memory.
constexpr int32_t kMaxCallDepth = 100'000;

void StopWithName(Action& action, const char* message, const char* name) {
    TextString text(message);
    text.Append(name);
    action.StopProgramWithError(text);
}

// Puts a new loop on the FOR list and lets NEXT fetch its first value.
void StartLoop(Action& action, ProgramEnvironment& core,
               std::unique_ptr<ForLoopIterator> iterator) {
    const int32_t level = iterator->GetLevel();
    core.PushForLoop(std::move(iterator));
    action.GetProgram()->JumpToLabel(level, kForNextLabel);
}

}  // namespace

void CallAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    ScriptVariable* procedure = PopReference();
    const int32_t level = ExtractLevelNumberFromStack();
    if (core.GetCallDepth() >= kMaxCallDepth) {
        StopWithName(*this,
                     "Procedure calls nested too deeply in CALL statement: ", procedure->GetName());
        return;
    }
    core.PushReturnLevel(level, kCallReturnLabel);
    if (!GetProgram()->JumpToProcedure(procedure->GetSymbol())) {
        StopWithName(*this, "Undefined procedure name in CALL statement: ", procedure->GetName());
    }
}

// PROC reached in the normal flow: the body runs only when called.
void ProcedureAction::Perform(ActionEnvironment& /*environment*/) {
    GetProgram()->JumpToLabel(ExtractLevelNumberFromStack(), kProcedureEndLabel);
}

// RETURN and EXITPROC. The environment also leaves the FOR loops entered since the call.
// Outside a call the program ends normally.
void ReturnAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    int32_t level = 0;
    int32_t label = 0;
    if (!core.PopReturnLevel(level, label)) {
        StopProgramOk();
        return;
    }
    GetProgram()->JumpToLabel(level, label);
}

namespace {

// A false condition jumps to the ELSE part, or behind the statement when there is none.
// Returns whether it jumped.
bool JumpUnless(ProgramLanguageCode& program, bool condition, int32_t level) {
    return !condition &&
           (program.JumpToLabel(level, kIfElseLabel) || program.JumpToLabel(level, kIfEndLabel));
}

}  // namespace

void IfAction::Perform(ActionEnvironment& /*environment*/) {
    const bool condition = PopBool();
    JumpUnless(*GetProgram(), condition, ExtractLevelNumberFromStack());
}

bool DecideFollowingCondition(Action& comparison, bool condition) {
    using Role = SemanticProcedure::Role;
    ProgramLanguageCode& program = *comparison.GetProgram();
    const ProgramElement* following = program.GetFollowingShortcutStep();
    // Only a procedure that takes its level number carries one.
    const int32_t level = following != nullptr ? following->GetCarriedLevel() : 0;
    if (level == 0) {
        return false;
    }
    const Role role = following->GetOperation()->GetRole();
    bool jumped = false;
    if (role == Role::kIfCondition) {
        jumped = JumpUnless(program, condition, level);
    } else if (role == Role::kWhileCondition) {
        jumped = !condition && program.JumpToLabel(level, kWhileEndLabel);
    } else {
        return false;
    }
    if (!jumped) {
        program.SkipFollowingStep();
    }
    return true;
}

void ElseAction::Perform(ActionEnvironment& /*environment*/) {
    GetProgram()->JumpToLabel(ExtractLevelNumberFromStack(), kIfEndLabel);
}

void WhileAction::Perform(ActionEnvironment& /*environment*/) {
    const bool condition = PopBool();
    const int32_t level = ExtractLevelNumberFromStack();
    if (!condition) {
        GetProgram()->JumpToLabel(level, kWhileEndLabel);
    }
}

void WendAction::Perform(ActionEnvironment& /*environment*/) {
    GetProgram()->JumpToLabel(ExtractLevelNumberFromStack(), kWhileConditionLabel);
}

void ForToAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    const int32_t last = PopNumber();
    const int32_t first = PopNumber();
    ScriptVariable* variable = PopReference();
    const int32_t level = ExtractLevelNumberFromStack();
    StartLoop(*this, core, std::make_unique<ForToIterator>(variable, level, first, last));
}

void ForFilesAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    const bool recursive = environment.TakeFlag(OptionIndex::ForFilesRecursiveAction);
    TextString pattern;
    PopText(pattern);
    ScriptVariable* variable = PopReference();
    const int32_t level = ExtractLevelNumberFromStack();
    StartLoop(*this, core, std::make_unique<ForFilesIterator>(variable, level, pattern, recursive));
}

void ForDirsAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    const bool recursive = environment.TakeFlag(OptionIndex::ForDirsRecursiveAction);
    TextString pattern;
    PopText(pattern);
    ScriptVariable* variable = PopReference();
    const int32_t level = ExtractLevelNumberFromStack();
    StartLoop(*this, core, std::make_unique<ForDirsIterator>(variable, level, pattern, recursive));
}

void ForListAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    ScriptVariable* list = PopReference();
    ScriptVariable* variable = PopReference();
    const int32_t level = ExtractLevelNumberFromStack();
    StartLoop(*this, core, std::make_unique<ForListIterator>(variable, level, *list));
}

// FOR v = OBJECTS id and FOR v = POOL name: POOL marks the operand as a pool name; OBJECTS
// RECURSIVE shares the keyword's rule with FOR FILES.
void ForObjectsAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    const bool pool = environment.TakeFlag(OptionIndex::ForObjectsPoolAction);
    const bool recursive = environment.TakeFlag(OptionIndex::ForFilesRecursiveAction);
    TextString fieldName;
    fieldName = environment.TakeText(OptionIndex::ForObjectsFieldAction);
    TextString value;
    value = environment.TakeText(OptionIndex::ForObjectsValueAction);
    TextString start;
    PopText(start);
    ScriptVariable* variable = PopReference();
    const int32_t level = ExtractLevelNumberFromStack();
    ObjectStore& store = environment.Family<ObjectStoreState>().GetStore();
    StartLoop(*this, core,
              std::make_unique<ForObjectsIterator>(variable, level, store, start, fieldName, value,
                                                   pool, recursive));
}

void ForWordsAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    TextString separators;
    separators = environment.TakeText(OptionIndex::ForWordsSeparatorAction);
    TextString text;
    PopText(text);
    ScriptVariable* variable = PopReference();
    const int32_t level = ExtractLevelNumberFromStack();
    StartLoop(*this, core, std::make_unique<ForWordsIterator>(variable, level, text, separators));
}

// One expression of FOR ... IN: its value waits for the loop.
void ForInExpressionAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    TextString value;
    PopText(value);
    core.AddForInValue(value);
}

void ForInAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    ScriptVariable* variable = PopReference();
    const int32_t level = ExtractLevelNumberFromStack();
    StartLoop(*this, core, std::make_unique<ForInIterator>(variable, level, core));
}

void ForNextAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    ForLoopIterator* loop = core.GetCurrentForLoop();
    if (loop == nullptr) {
        return;
    }
    if (loop->Next()) {
        GetProgram()->JumpToLabel(loop->GetLevel(), kForBodyLabel);
    } else {
        core.PopForLoop();
    }
}

void ForExitAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    const ForLoopIterator* loop = core.GetCurrentForLoop();
    if (loop == nullptr) {
        return;
    }
    const int32_t level = loop->GetLevel();
    core.ExitForLoop();
    GetProgram()->JumpToLabel(level, kForEndLabel);
}

// Each name of CLEAR has its own action; the first name is cleared last.
void ClearAction::Perform(ActionEnvironment& /*environment*/) {
    PopReference()->Clear();
}

// Writes the trace kept in memory to the run's trace file, when the run has one. A trace file
// that is no regular file is not replaced (a FIFO is not written), and the run's output says so.
void TracedumpAction::Perform(ActionEnvironment& environment) {
    const bool append = environment.TakeFlag(OptionIndex::TracedumpAppendAction);
    ProgramEnvironment::Of(environment).GetApplication().DumpTrace(append);
}
