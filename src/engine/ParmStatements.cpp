/*
 * Carries out the PARM statements and GETPARM. Each Perform passes its action to one procedure,
 * which collects the operands and makes a single call on the environment. Options wait in the
 * environment's slots, found by the kIndex of the option's action, while the fixed operands lie on
 * the action's stack and are popped in the reverse of their written order.
 */
#include "engine/ParmStatements.h"

#include "engine/ProgramEnvironment.h"
#include "engine/ProgramVariable.h"
#include "language/Action.h"
#include "language/Actions.h"
#include "language/OptionSetterActions.h"

namespace {

bool TakeFlag(ProgramEnvironment& environment, int32_t index) {
    return environment.optionFlags[index].Take() != 0;
}

void TakeText(ProgramEnvironment& environment, int32_t index, TextString& text) {
    environment.optionTexts[index].MoveTo(text);
}

}  // namespace

void ParmStatements::Folder(Action& action, ProgramEnvironment& environment) {
    TextString file;
    TextString format;
    TextString group;
    TextString comment;
    TakeText(environment, ParmFileAction::kIndex, file);
    TakeText(environment, ParmFormatAction::kIndex, format);
    TakeText(environment, ParmGroupAction::kIndex, group);
    TakeText(environment, ParmCommentAction::kIndex, comment);
    const bool all = TakeFlag(environment, ParmAllAction::kIndex);
    const bool check = TakeFlag(environment, ParmCheckAction::kIndex);
    const bool nocase = TakeFlag(environment, ParmNocaseAction::kIndex);
    const bool quoted = TakeFlag(environment, ParmQuotedAction::kIndex);
    const bool nosave = TakeFlag(environment, ParmNosaveAction::kIndex);
    TextString setName;
    action.PopText(setName);
    // The statement has no option for a status variable, so the text that comes back is dropped.
    TextString status;
    // Five flags of the same type follow one another, so the compiler would not notice two that
    // changed places.
    environment.OpenParmSet(status, setName, file, format, group, comment, all, check, nocase,
                            quoted, nosave);
}

void ParmStatements::Define(Action& action, ProgramEnvironment& environment) {
    TextString group;
    TextString value;
    TakeText(environment, ParmGroupAction::kIndex, group);
    TakeText(environment, ParmValueAction::kIndex, value);
    TextString name;
    TextString setName;
    // The set is written before the name, which leaves the name on top of the stack. With the pops
    // swapped, the parameter's name would be used as the set.
    action.PopText(name);
    action.PopText(setName);
    environment.DefineParm(setName, name, group, value);
}

void ParmStatements::Set(Action& action, ProgramEnvironment& environment) {
    ProgramVariable* statusVariable = environment.optionSlots[ParmStatusAction::kIndex].Take();
    TextString group;
    TextString value;
    TakeText(environment, ParmGroupAction::kIndex, group);
    TakeText(environment, ParmValueAction::kIndex, value);
    TextString name;
    TextString setName;
    action.PopText(name);
    action.PopText(setName);
    TextString status;
    environment.SetParmValue(status, setName, name, group, value);
    // Null means that no STATUS variable was named; the status is then discarded and the script
    // learns nothing of it here.
    if (statusVariable != nullptr) {
        statusVariable->SetText(status);
    }
}

void ParmStatements::Close(Action& action, ProgramEnvironment& environment) {
    TextString setName;
    action.PopText(setName);
    environment.CloseParmSet(setName);
}

void ParmStatements::GetParm(Action& action, ProgramEnvironment& environment) {
    TextString group;
    TakeText(environment, GetparmGroupAction::kIndex, group);
    TextString name;
    TextString setName;
    action.PopText(name);
    action.PopText(setName);
    // One text replaces the two that were popped, so the stack ends one entry lower than it began.
    action.PushText(environment.GetParmValue(setName, name, group).GetText());
}

void ParmFolderAction::Perform(ProgramEnvironment& environment) {
    ParmStatements::Folder(*this, environment);
}

void ParmDefAction::Perform(ProgramEnvironment& environment) {
    ParmStatements::Define(*this, environment);
}

void ParmSetAction::Perform(ProgramEnvironment& environment) {
    ParmStatements::Set(*this, environment);
}

void ParmCloseAction::Perform(ProgramEnvironment& environment) {
    ParmStatements::Close(*this, environment);
}

void GetparmAction::Perform(ProgramEnvironment& environment) {
    ParmStatements::GetParm(*this, environment);
}
