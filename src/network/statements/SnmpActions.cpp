// The SNMP statements and the SNMPTRAP function: agents, variables and traps as objects of the
// store. A failure shows only in the STATUS variable; the program goes on.
#include "foundation/DecimalNumber.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "network/statements/SnmpStatements.h"

namespace {

void Report(ScriptVariable* status, const TextString& text) {
    if (status != nullptr) {
        status->SetText(text);
    }
}

}  // namespace

// SNMP INIT AGENT name [STATUS s] [IN parent] [POOL p] [IPADDR a] [CONTEXT c] [TIMEOUT t]
// [RETRY r]; the STATUS clause reports only a number option that is not one whole number.
void SnmpInitagentAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::SnmpStatusAction);
    OptionNumbers numbers;
    const int32_t parent =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::SnmpInAction), "IN");
    const TextString pool = environment.TakeText(OptionIndex::SnmpPoolAction);
    const TextString address = environment.TakeText(OptionIndex::SnmpIpaddrAction);
    const TextString community = environment.TakeText(OptionIndex::SnmpContextAction);
    const int32_t timeout =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::SnmpTimeoutAction), "TIMEOUT");
    const int32_t retries =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::SnmpRetryAction), "RETRY");
    ScriptVariable* name = PopReference();
    if (numbers.IsRefused()) {
        Report(status, numbers.Refusal());
        return;
    }
    const int32_t id = environment.Family<SnmpStatements>().InitAgent(parent, pool, address,
                                                                      community, timeout, retries);
    if (name != nullptr) {
        name->SetInteger(id);
    }
}

// SNMP INIT agent FIELD name [OID o]
void SnmpInitfieldAction::Perform(ActionEnvironment& environment) {
    const TextString objectId = environment.TakeText(OptionIndex::SnmpOidAction);
    ScriptVariable* name = PopReference();
    TextString agent;
    PopText(agent);
    const int32_t id =
        environment.Family<SnmpStatements>().InitField(DecimalNumber(agent), objectId);
    if (id != 0 && name != nullptr) {
        name->SetInteger(id);
    }
}

// SNMP INIT TRAP [IN parent] [POOL p] [MAX n]: without a STATUS, a number option that is not
// one whole number stops the program.
void SnmpInitTrapAction::Perform(ActionEnvironment& environment) {
    OptionNumbers numbers;
    const int32_t parent =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::SnmpInAction), "IN");
    const TextString pool = environment.TakeText(OptionIndex::SnmpPoolAction);
    const int32_t maximum =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::SnmpMaxAction), "MAX");
    if (StoppedByRefusal(numbers)) {
        return;
    }
    environment.Family<SnmpStatements>().InitTrap(parent, pool, maximum);
}

// SNMP WALK agent PREFIX p [STATUS s] [MAX n]
void SnmpWalkAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::SnmpStatusAction);
    OptionNumbers numbers;
    const int32_t maximum =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::SnmpMaxAction), "MAX");
    TextString prefix;
    PopText(prefix);
    TextString agent;
    PopText(agent);
    if (numbers.IsRefused()) {
        Report(status, numbers.Refusal());
        return;
    }
    Report(status,
           environment.Family<SnmpStatements>().Walk(DecimalNumber(agent), prefix, maximum));
}

// SNMP GET agent [STATUS s]
void SnmpGetAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::SnmpStatusAction);
    TextString agent;
    PopText(agent);
    Report(status, environment.Family<SnmpStatements>().Get(DecimalNumber(agent)));
}

// SNMP TRAP START [STATUS s]
void SnmpStartAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::SnmpStatusAction);
    Report(status, environment.Family<SnmpStatements>().StartTraps());
}

// SNMP TRAP STOP
void SnmpStopAction::Perform(ActionEnvironment& environment) {
    environment.Family<SnmpStatements>().StopTraps();
}

// SNMP TRAP RESET
void SnmpResetAction::Perform(ActionEnvironment& environment) {
    environment.Family<SnmpStatements>().ResetTraps();
}

// SNMP RENAME key TO name [STATUS s]
void SnmpRenameAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::SnmpStatusAction);
    TextString name;
    PopText(name);
    TextString key;
    PopText(key);
    Report(status, environment.Family<SnmpStatements>().RenameLabel(key, name));
}

// SNMP DEFAULT
void SnmpDefaultAction::Perform(ActionEnvironment& environment) {
    environment.Family<SnmpStatements>().DefaultLabels();
}

// SNMPTRAP: the id of the next unread trap object, or FALSE.
void SnmptrapFunctionAction::Perform(ActionEnvironment& environment) {
    const int32_t id = environment.Family<SnmpStatements>().NextTrap();
    if (id != 0) {
        PushInteger(id);
    } else {
        PushText("FALSE");
    }
}
