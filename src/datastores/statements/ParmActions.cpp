// PARM FOLDER, DEFINE, SET and CLOSE, and GETPARM, over the run's parameter sets. Each takes
// every option it owns first.
#include "datastores/statements/ParmSetList.h"
#include "language/Actions.h"

namespace {

bool TakeFlag(ActionEnvironment& environment, int32_t index) {
    return environment.optionFlags[index].Take() != 0;
}

void TakeText(ActionEnvironment& environment, int32_t index, TextString& text) {
    environment.optionTexts[index].MoveTo(text);
}

}  // namespace

// PARM FOLDER set [FILE f] [FORMAT p] [GROUP g] [COMMENT c] [ALL] [CHECK] [NOCASE] [QUOTED]
// [NOSAVE]
void ParmFolderAction::Perform(ActionEnvironment& environment) {
    TextString file;
    TextString format;
    TextString group;
    TextString comment;
    TakeText(environment, OptionIndex::ParmFileAction, file);
    TakeText(environment, OptionIndex::ParmFormatAction, format);
    TakeText(environment, OptionIndex::ParmGroupAction, group);
    TakeText(environment, OptionIndex::ParmCommentAction, comment);
    const bool all = TakeFlag(environment, OptionIndex::ParmAllAction);
    const bool check = TakeFlag(environment, OptionIndex::ParmCheckAction);
    const bool nocase = TakeFlag(environment, OptionIndex::ParmNocaseAction);
    const bool quoted = TakeFlag(environment, OptionIndex::ParmQuotedAction);
    const bool nosave = TakeFlag(environment, OptionIndex::ParmNosaveAction);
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
    TakeText(environment, OptionIndex::ParmGroupAction, group);
    TakeText(environment, OptionIndex::ParmValueAction, value);
    TextString name;
    TextString setName;
    PopText(name);
    PopText(setName);
    environment.Family<ParmSetList>().DefineParm(setName, name, group, value);
}

// PARM SET set NAME name [GROUP g] [STATUS s] [VALUE v]
void ParmSetAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* statusVariable = environment.optionSlots[OptionIndex::ParmStatusAction].Take();
    TextString group;
    TextString value;
    TakeText(environment, OptionIndex::ParmGroupAction, group);
    TakeText(environment, OptionIndex::ParmValueAction, value);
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
    TakeText(environment, OptionIndex::GetparmGroupAction, group);
    TextString name;
    TextString setName;
    PopText(name);
    PopText(setName);
    PushText(environment.Family<ParmSetList>().GetParmValue(setName, name, group).GetText());
}
