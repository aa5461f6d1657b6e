// USERPARM and USERPARMS: the parameters given to the engine on its command line.
#include "engine/EngineApp.h"
#include "engine/ProgramEnvironment.h"
#include "foundation/CommandLineOption.h"
#include "language/Actions.h"

// USERPARM [(name [, default])]: without a name (and default) the -u value; else the value of
// the first -v name=value whose name equals the given one regardless of case, or the default.
void UserparmAction::Perform(ActionEnvironment& environment) {
    TextString name;
    TextString fallback;
    name = environment.TakeText(OptionIndex::UserparmNameAction);
    fallback = environment.TakeText(OptionIndex::UserparmDefaultAction);
    const EngineOptions& options = ProgramEnvironment::Of(environment).GetApplication().Options();
    if (name.IsEmpty() && fallback.IsEmpty()) {
        PushText(options.userParameter->GetValue());
        return;
    }
    for (const KeyValueItem* pair = options.namedParameters->GetFirstPair(); pair != nullptr;
         pair = pair->GetNextPair()) {
        if (name.IsEqual(pair->GetKey(), false)) {
            PushText(pair->GetValue());
            return;
        }
    }
    PushText(std::move(fallback));
}

// USERPARMS: the names of all -v options in order, joined by blanks.
void UserparmsAction::Perform(ActionEnvironment& environment) {
    const EngineOptions& options = ProgramEnvironment::Of(environment).GetApplication().Options();
    TextString names;
    for (const KeyValueItem* pair = options.namedParameters->GetFirstPair(); pair != nullptr;
         pair = pair->GetNextPair()) {
        if (names.IsNotEmpty()) {
            names.AppendChar(' ');
        }
        names.Append(pair->GetKey());
    }
    PushText(std::move(names));
}
