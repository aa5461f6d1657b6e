// The COM statements: CONNECT, DISCONNECT, GET, SET and INVOKE on automation objects bound to
// the script's ids, and the steps that collect their type keywords, targets, values and WITH
// arguments. No COM statement stops the program: a failure only reaches the STATUS variable
// when one is given.
#include "language/Actions.h"
#include "system/statements/ComponentConnections.h"

namespace {

ComponentConnections& Connections(ActionEnvironment& environment) {
    return environment.Family<ComponentConnections>();
}

}  // namespace

// COM id CONNECT progid [STATUS var]
void ComConnectAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ComStatusAction);
    TextString progId;
    TextString id;
    PopText(progId);
    PopText(id);
    Connections(environment).Connect(id, progId, status);
}

// COM id DISCONNECT
void ComDisconnectAction::Perform(ActionEnvironment& environment) {
    TextString id;
    PopText(id);
    Connections(environment).Disconnect(id);
}

// COM id GET [type] target FROM property [STATUS var | WITH ...]
void ComGetAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ComStatusAction);
    TextString property;
    TextString id;
    PopText(property);
    PopText(id);
    Connections(environment).Get(id, property, status);
}

// COM id SET property IN [type] value [STATUS var | WITH ...]
void ComSetAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ComStatusAction);
    TextString property;
    TextString id;
    PopText(property);
    PopText(id);
    Connections(environment).Set(id, property, status);
}

// COM id INVOKE method [WITH ... | STATUS var | RETURN target]
void ComInvokeAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ComStatusAction);
    TextString method;
    TextString id;
    PopText(method);
    PopText(id);
    Connections(environment).Invoke(id, method, status);
}

// Target COM(id) of GET and of INVOKE RETURN.
void ComGetComAction::Perform(ActionEnvironment& environment) {
    TextString id;
    PopText(id);
    Connections(environment).SetReturnComponent(id);
}

// Target variable of GET and of INVOKE RETURN.
void ComGetVarAction::Perform(ActionEnvironment& environment) {
    Connections(environment).SetReturnVariable(PopReference());
}

// SET value COM(id): the object of another id.
void ComSetComAction::Perform(ActionEnvironment& environment) {
    TextString id;
    PopText(id);
    Connections(environment).SetSetValue(id, true);
}

// SET value given as an expression.
void ComSetComTextAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    Connections(environment).SetSetValue(text, false);
}

// WITH VAR(var)
void ComWithVarAction::Perform(ActionEnvironment& environment) {
    Connections(environment).AddVariableArgument(PopReference());
}

// WITH COM(id)
void ComWithComAction::Perform(ActionEnvironment& environment) {
    TextString id;
    PopText(id);
    Connections(environment).AddArgument(id, true);
}

// WITH expression
void ComWithTextAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    Connections(environment).AddArgument(text, false);
}

// The type keywords: each belongs to the next step that takes a type.
void ComArgTextAction::Perform(ActionEnvironment& environment) {
    Connections(environment).SetPendingType(ComponentConnections::kText);
}

void ComArgLongAction::Perform(ActionEnvironment& environment) {
    Connections(environment).SetPendingType(ComponentConnections::kLong);
}

void ComArgBoolAction::Perform(ActionEnvironment& environment) {
    Connections(environment).SetPendingType(ComponentConnections::kBool);
}

void ComArgFloatAction::Perform(ActionEnvironment& environment) {
    Connections(environment).SetPendingType(ComponentConnections::kFloat);
}

void ComArgTimeAction::Perform(ActionEnvironment& environment) {
    Connections(environment).SetPendingType(ComponentConnections::kTime);
}
