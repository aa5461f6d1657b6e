// The assignments: a whole value, one line (name(n) = value), the element read name(n) of
// expressions, and the list assignment of enumerated elements.
#include <memory>

#include "engine/ProgramEnvironment.h"
#include "language/Actions.h"

// name = value
void AssignAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    PopReference()->SetText(text);
}

// name(n) = value: lines up to n are made as needed; nothing happens for n below 1.
void AssignElementAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    const int32_t line = PopNumber();
    PopReference()->SetLineText(line, text);
}

// name(n) in an expression: line n, empty outside the lines.
void ElmAction::Perform(ActionEnvironment& /*environment*/) {
    const int32_t line = PopNumber();
    ScriptVariable* variable = PopReference();
    PushText(TextString(variable->GetLineText(line)));
}

// An expression of LIST t = a, b, ...: its text waits for the assignment.
void AssignListExpressionAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    ProgramEnvironment::Of(environment).AddListValue(text);
}

// LIST(name) among the elements: the variable's lines wait for the assignment.
void AssignListListAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment::Of(environment).AddListValuesFromVariable(*PopReference());
}

// LIST t = ...: the target gets the waiting lines in order.
void AssignListAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    ScriptVariable* target = PopReference();
    target->Clear();
    while (std::unique_ptr<TextLine> line = core.TakeListValue()) {
        target->AppendLine(line->text);
    }
}
