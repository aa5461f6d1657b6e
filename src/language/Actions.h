#pragma once

#include "language/Action.h"
#include "language/ActionEnvironment.h"
#include "language/ScriptVariable.h"
#include "language/grammar/OptionIndex.h"

// The procedure classes of the script grammar, one for each PROC row of the action class table:
// the statement, function and operator procedures. (The option setters of the FLAG, TEXT and
// SLOT rows are the three setter classes.) Each procedure class defines its Perform in the
// family file of the library that owns its statement, so that a procedure defined twice, or not
// at all, fails to link.
// The procedures whose role the executor knows; every other one has Role::kOther.
template <class Procedure>
inline constexpr SemanticProcedure::Role kRoleOf = SemanticProcedure::Role::kOther;
#define ROLE(identifier, role) \
    class identifier;          \
    template <>                \
    inline constexpr SemanticProcedure::Role kRoleOf<identifier> = SemanticProcedure::Role::role;
ROLE(NumberAction, kNumberLiteral)
ROLE(AssignAction, kAssignment)
ROLE(TextConcatAction, kConcatenation)
// The statements that steer a run take their statement's level number.
ROLE(CallAction, kTakesLevel)
ROLE(ProcedureAction, kTakesLevel)
ROLE(IfAction, kIfCondition)
ROLE(ElseAction, kTakesLevel)
ROLE(WhileAction, kWhileCondition)
ROLE(WendAction, kTakesLevel)
ROLE(ForToAction, kTakesLevel)
#undef ROLE

// The operators of two numbers (see Action::RunOnNumbers). Each defines its PerformOnNumbers,
// which its Perform calls with the numbers it popped.
template <class Procedure>
inline constexpr bool kTakesNumbers = false;
#define NUMBER_OPERATOR(identifier) \
    class identifier;               \
    template <>                     \
    inline constexpr bool kTakesNumbers<identifier> = true;
NUMBER_OPERATOR(PlusAction)
NUMBER_OPERATOR(MinusAction)
NUMBER_OPERATOR(MultiplyAction)
NUMBER_OPERATOR(DivideAction)
NUMBER_OPERATOR(LessAction)
NUMBER_OPERATOR(LessEqualAction)
NUMBER_OPERATOR(GreaterAction)
NUMBER_OPERATOR(GreaterEqualAction)
NUMBER_OPERATOR(EqualAction)
NUMBER_OPERATOR(NotEqualAction)
NUMBER_OPERATOR(ModAction)
#undef NUMBER_OPERATOR

template <class Procedure>
constexpr Action::NumberOperation NumberOperationOf() {
    if constexpr (kTakesNumbers<Procedure>) {
        return &Procedure::PerformOnNumbers;
    } else {
        return nullptr;
    }
}

#define PROC(identifier, name)                                                               \
    class identifier final : public Action {                                                 \
    public:                                                                                  \
        identifier() : Action(name, kRoleOf<identifier>, NumberOperationOf<identifier>()) {} \
        void Perform(ActionEnvironment& environment) override;                               \
        static void PerformOnNumbers(Action& action, double left, double right);             \
    };
#define FLAG(identifier, name, index)
#define TEXT(identifier, name, index)
#define SLOT(identifier, name, index)
#include "language/grammar/action_classes.def"
#undef PROC
#undef FLAG
#undef TEXT
#undef SLOT
