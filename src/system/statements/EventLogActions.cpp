// The EVENTLOG statements: write entries, read a log record by record, list logs and sources,
// and call a procedure in the background when a log gets a new record.
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "platform/eventlog/EventLogEntry.h"
#include "system/statements/EventLogStatements.h"

// ERROR is tested before WARNING, so an entry with both flags is written as an error; with neither
// it is information.
void EventlogWriteAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::EventlogStatusAction);
    const bool error = environment.TakeFlag(OptionIndex::EventlogErrorAction);
    const bool warning = environment.TakeFlag(OptionIndex::EventlogWarningAction);
    // The result is dropped because information is already the fallback type: INFO alone and no
    // type option at all give the same entry.
    environment.optionFlags[OptionIndex::EventlogInfoAction].Take();
    TextString text;
    PopText(text);
    const uint16_t type = error     ? platform::kEventLogError
                          : warning ? platform::kEventLogWarning
                                    : platform::kEventLogInformation;
    environment.Family<EventLogStatements>().Write(text, type, status);
}

// The log name is an operand and is popped, while the source and FORWARDS are options read from
// their own slots.
void EventlogOpenAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::EventlogStatusAction);
    const bool forwards = environment.TakeFlag(OptionIndex::EventlogForwardsAction);
    TextString source;
    source = environment.TakeText(OptionIndex::EventlogSrcAction);
    TextString log;
    PopText(log);
    environment.Family<EventLogStatements>().Open(log, source, forwards, status);
}

// Takes neither operands nor a status variable, so this statement has nowhere to report an
// outcome.
void EventlogCloseAction::Perform(ActionEnvironment& environment) {
    environment.Family<EventLogStatements>().Close();
}

// Pops no operands, since each target is an option with its own slot. A target that was not given
// is null, and Read skips it.
void EventlogReadAction::Perform(ActionEnvironment& environment) {
    auto& slots = environment.optionSlots;
    ScriptVariable* status = slots[OptionIndex::EventlogStatusAction].Take();
    EventLogStatements::ReadTargets targets;
    targets.message = slots[OptionIndex::EventlogMessageAction].Take();
    targets.strings = slots[OptionIndex::EventlogStringsAction].Take();
    targets.computer = slots[OptionIndex::EventlogComputerAction].Take();
    targets.source = slots[OptionIndex::EventlogSourceAction].Take();
    targets.id = slots[OptionIndex::EventlogIdAction].Take();
    targets.time = slots[OptionIndex::EventlogTimeAction].Take();
    targets.type = slots[OptionIndex::EventlogTypeAction].Take();
    targets.userId = slots[OptionIndex::EventlogUseridAction].Take();
    targets.domain = slots[OptionIndex::EventlogDomainAction].Take();
    targets.category = slots[OptionIndex::EventlogCategoryAction].Take();
    environment.Family<EventLogStatements>().Read(status, targets);
}

// The list is an operand, not an option: ListLogs uses it without a null check, unlike the status.
void EventlogLogsAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::EventlogStatusAction);
    ScriptVariable* list = PopReference();
    environment.Family<EventLogStatements>().ListLogs(list, status);
}

// Operands are popped last one first, so the list comes before the log name. Swapping the two pops
// would take each operand for the other.
void EventlogLogAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::EventlogStatusAction);
    ScriptVariable* list = PopReference();
    TextString log;
    PopText(log);
    environment.Family<EventLogStatements>().ListSources(log, list, status);
}

// The procedure arrives as a reference, but only its name is kept with the wait; the waiter later
// posts that name as the event to run.
void EventlogAtAction::Perform(ActionEnvironment& environment) {
    const ScriptVariable* procedure = PopReference();
    TextString log;
    PopText(log);
    environment.Family<EventLogStatements>().AddWait(log, procedure->GetName());
}

// Has no operand to select a log, so it drops the waits of all logs together.
void EventlogStopwaitAction::Perform(ActionEnvironment& environment) {
    environment.Family<EventLogStatements>().RemoveAll();
}
