#pragma once

#include <cstdint>

#include "foundation/TextString.h"
#include "language/SemanticProcedure.h"

// One step of a translated program. The operation is either one of the built-in pushes and
// labels, which the program owns, or a rule's procedure, which the grammar store owns; the step
// itself owns nothing, so steps are plain values kept side by side.
class ProgramElement {
public:
    // What the step runs. The executor runs labels and the program's own pushes without a
    // virtual call; every other operation runs through its Execute.
    enum class Kind : uint8_t {
        kProcedure,     // a rule's procedure
        kBuiltIn,       // another operation of the program's own
        kLabel,         // a LabelOperation
        kPushConstant,  // a PushConstantOperation
        kPushVariable,  // a PushVariableOperation
        // Only as a shortcut: the PushConstantOperation of a number literal, whose procedure
        // follows it, pushes the literal's text value itself.
        kPushNumberLiteral,
        // Only as a shortcut: a rule's procedure that is an Action, run without going through
        // its virtual Execute.
        kAction,
        // Only as a shortcut: the push of an operator's left operand (a variable or a whole
        // number literal) whose right operand's push follows it. When both keep numbers, the
        // operator runs on them at once (Action::RunOnNumbers) and neither is pushed; otherwise
        // the step is taken as its plain shortcut.
        kNumberOperands,
    };

    ProgramElement(SemanticProcedure* operation, bool builtIn, bool label = false)
        : ProgramElement(operation,
                         label ? Kind::kLabel : (builtIn ? Kind::kBuiltIn : Kind::kProcedure)) {}
    ProgramElement(SemanticProcedure* operation, Kind kind)
        : operation(operation), kind(kind), shortcut(kind), plainShortcut(kind) {}

    SemanticProcedure* GetOperation() const { return operation; }
    Kind GetKind() const { return kind; }
    // True for the program's own operations, false for a rule's procedure.
    bool IsBuiltIn() const { return kind != Kind::kProcedure; }
    // A jump target, which does nothing when it runs.
    bool IsLabel() const { return kind == Kind::kLabel; }

    // How a run that neither counts nor traces its steps takes this step: as its kind says,
    // or as kPushNumberLiteral together with the step after it. A label stands for the labels
    // that follow it as well.
    Kind GetShortcut() const { return shortcut; }
    // The step such a run takes next when this one asks for no jump.
    int32_t GetNext() const { return next; }
    void SetShortcut(Kind taken, int32_t following) {
        shortcut = taken;
        plainShortcut = taken;
        next = following;
    }
    // The shortcut of a step taken on its own; it differs from GetShortcut for the left
    // operand of kNumberOperands only.
    Kind GetPlainShortcut() const { return plainShortcut; }
    void TakeOperandsOfNumbers() { shortcut = Kind::kNumberOperands; }
    // A run that takes shortcuts skips the push of a statement's level number and hands the
    // number to the procedure that takes it through the procedure's step instead.
    void CarryLevelAway() { levelCarried = true; }
    bool IsLevelCarried() const { return levelCarried; }
    void CarryLevel(int32_t levelNumber) { carriedLevel = levelNumber; }
    // The level number carried to this step's procedure; 0 when it takes it from the stack.
    int32_t GetCarriedLevel() const { return carriedLevel; }
    // The operation's name, empty when there is none.
    TextString GetProcedureName() const {
        return operation == nullptr ? TextString() : operation->GetName();
    }

private:
    SemanticProcedure* operation;
    Kind kind;
    Kind shortcut;
    Kind plainShortcut;
    bool levelCarried = false;
    int32_t next = 0;
    int32_t carriedLevel = 0;
};
