// The SER statements: named mutexes that serialise scripts across processes. No SER statement
// stops the program: every outcome goes to the STATUS variable when one is given.
#include "language/Actions.h"
#include "system/SerializationObjects.h"

// SER name USE [WAIT seconds | NOWAIT] [STATUS var]
void SerUseAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::SerStatusAction);
    TextString waitSeconds;
    waitSeconds = environment.TakeText(OptionIndex::SerWaitAction);
    const bool noWait = environment.TakeFlag(OptionIndex::SerNowaitAction);
    TextString name;
    PopText(name);
    environment.Family<SerializationObjects>().Use(name, waitSeconds, noWait, status);
}

// SER name FREE [STATUS var]
void SerFreeAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::SerStatusAction);
    TextString name;
    PopText(name);
    environment.Family<SerializationObjects>().Free(name, status);
}

// SER FREE: releases every name the program holds.
void SerFreeallAction::Perform(ActionEnvironment& environment) {
    environment.Family<SerializationObjects>().FreeAll();
}

// SER OWNED var: appends the names held, as first given, in the order of their USE.
void SerOwnedAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* variable = PopReference();
    environment.Family<SerializationObjects>().ListOwned(*variable);
}
