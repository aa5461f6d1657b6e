// The SNMP statements and the SNMPTRAP function: agents, variables and traps as objects of the
// store. A failure shows only in the STATUS variable; the program goes on.
#include "foundation/DecimalNumber.h"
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
// [RETRY r]; the STATUS clause has nothing to report.
void SnmpInitagentAction::Perform(ActionEnvironment& environment) {
    environment.TakeSlot(OptionIndex::SnmpStatusAction);
    const TextString parent = environment.TakeText(OptionIndex::SnmpInAction);
    const TextString pool = environment.TakeText(OptionIndex::SnmpPoolAction);
    const TextString address = environment.TakeText(OptionIndex::SnmpIpaddrAction);
    const TextString community = environment.TakeText(OptionIndex::SnmpContextAction);
    const TextString timeout = environment.TakeText(OptionIndex::SnmpTimeoutAction);
    const TextString retries = environment.TakeText(OptionIndex::SnmpRetryAction);
    ScriptVariable* name = PopReference();
    const int32_t id = environment.Family<SnmpStatements>().InitAgent(
        DecimalNumber(parent), pool, address, community, DecimalNumber(timeout),
        DecimalNumber(retries));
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

// SNMP INIT TRAP [IN parent] [POOL p] [MAX n]
void SnmpInitTrapAction::Perform(ActionEnvironment& environment) {
    const TextString parent = environment.TakeText(OptionIndex::SnmpInAction);
    const TextString pool = environment.TakeText(OptionIndex::SnmpPoolAction);
    const TextString maximum = environment.TakeText(OptionIndex::SnmpMaxAction);
    environment.Family<SnmpStatements>().InitTrap(DecimalNumber(parent), pool,
                                                  DecimalNumber(maximum));
}

// SNMP WALK agent PREFIX p [STATUS s] [MAX n]
void SnmpWalkAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::SnmpStatusAction);
    const TextString maximum = environment.TakeText(OptionIndex::SnmpMaxAction);
    TextString prefix;
    PopText(prefix);
    TextString agent;
    PopText(agent);
    Report(status, environment.Family<SnmpStatements>().Walk(DecimalNumber(agent), prefix,
                                                             DecimalNumber(maximum)));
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
