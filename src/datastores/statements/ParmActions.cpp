// PARM FOLDER, DEFINE, SET and CLOSE, and GETPARM, over the run's parameter sets. Each takes
// every option it owns first.
#include "datastores/statements/ParmSetList.h"
#include "language/Actions.h"

// PARM FOLDER set [FILE f] [FORMAT p] [GROUP g] [COMMENT c] [ALL] [CHECK] [NOCASE] [QUOTED]
// [NOSAVE]
void ParmFolderAction::Perform(ActionEnvironment& environment) {
    TextString file;
    TextString format;
    TextString group;
    TextString comment;
    file = environment.TakeText(OptionIndex::ParmFileAction);
    format = environment.TakeText(OptionIndex::ParmFormatAction);
    group = environment.TakeText(OptionIndex::ParmGroupAction);
    comment = environment.TakeText(OptionIndex::ParmCommentAction);
    const bool all = environment.TakeFlag(OptionIndex::ParmAllAction);
    const bool check = environment.TakeFlag(OptionIndex::ParmCheckAction);
    const bool nocase = environment.TakeFlag(OptionIndex::ParmNocaseAction);
    const bool quoted = environment.TakeFlag(OptionIndex::ParmQuotedAction);
    const bool nosave = environment.TakeFlag(OptionIndex::ParmNosaveAction);
    TextString setName;
    PopText(setName);
    TextString status;
    environment.Family<ParmSetList>().OpenParmSet(status, setName, file, format, group, comment,
                                                  all, check, nocase, quoted, nosave);
}

// PARM DEFINE set NAME name [GROUP g] [VALUE v]
void ParmDefAction::Perform(ActionEnvironment& environment) {
    TextString group;
    TextString value;
    group = environment.TakeText(OptionIndex::ParmGroupAction);
    value = environment.TakeText(OptionIndex::ParmValueAction);
    TextString name;
    TextString setName;
    PopText(name);
    PopText(setName);
    environment.Family<ParmSetList>().DefineParm(setName, name, group, value);
}

// PARM SET set NAME name [GROUP g] [STATUS s] [VALUE v]
void ParmSetAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* statusVariable = environment.TakeSlot(OptionIndex::ParmStatusAction);
    TextString group;
    TextString value;
    group = environment.TakeText(OptionIndex::ParmGroupAction);
    value = environment.TakeText(OptionIndex::ParmValueAction);
    TextString name;
    TextString setName;
    PopText(name);
    PopText(setName);
    TextString status;
    environment.Family<ParmSetList>().SetParmValue(status, setName, name, group, value);
    if (statusVariable != nullptr) {
        statusVariable->SetText(status);
    }
}

// PARM CLOSE set
void ParmCloseAction::Perform(ActionEnvironment& environment) {
    TextString setName;
    PopText(setName);
    environment.Family<ParmSetList>().CloseParmSet(setName);
}

// GETPARM(set, name [, group]): the value.
void GetparmAction::Perform(ActionEnvironment& environment) {
    TextString group;
    group = environment.TakeText(OptionIndex::GetparmGroupAction);
    TextString name;
    TextString setName;
    PopText(name);
    PopText(setName);
    PushText(environment.Family<ParmSetList>().GetParmValue(setName, name, group).GetText());
}
