// EXTERNAL, OBJ EXTERNAL, OBJ LINK and EXTERNALLINK: exported field groups and the named links
// to other programs' groups. Every statement holds the groups' statement lock for its run.
#include <memory>
#include <mutex>

#include "datastores/objects/ObjectStore.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "network/groups/ExternalGroups.h"
#include "network/statements/PortOption.h"

namespace {

ExternalGroups& GroupsOf(ActionEnvironment& environment) {
    return environment.Family<ExternalGroups>();
}

}  // namespace

// OBJ EXTERNAL object FIELD f [GROUP g] [NAME n] [UPDATE]
void ObjExternalAction::Perform(ActionEnvironment& environment) {
    const TextString group = environment.TakeText(OptionIndex::ObjGroupAction);
    const TextString alias = environment.TakeText(OptionIndex::ObjNameAction);
    const bool updatable = environment.TakeFlag(OptionIndex::ObjUpdateAction);
    TextString field;
    TextString object;
    PopText(field);
    PopText(object);
    ExternalGroups& groups = GroupsOf(environment);
    std::lock_guard guard(groups.StatementLock());
    groups.ObjExternal(ObjectStore::IdFromText(object.GetText()), field.GetText(), group.GetText(),
                       alias.GetText(), updatable);
}

// OBJ LINK object FIELD f [GROUP g] [NAME n]
void ObjLinkAction::Perform(ActionEnvironment& environment) {
    const TextString group = environment.TakeText(OptionIndex::ObjGroupAction);
    const TextString alias = environment.TakeText(OptionIndex::ObjNameAction);
    TextString field;
    TextString object;
    PopText(field);
    PopText(object);
    ExternalGroups& groups = GroupsOf(environment);
    std::lock_guard guard(groups.StatementLock());
    groups.ObjLink(ObjectStore::IdFromText(object.GetText()), field.GetText(), group.GetText(),
                   alias.GetText());
}

// EXTERNAL PORT n: a port of 0 or less changes nothing; it has no STATUS, so a port that is not
// one whole number up to 65535 stops the program.
void ExternalPortoptAction::Perform(ActionEnvironment& environment) {
    TextString port;
    PopText(port);
    OptionNumbers numbers;
    const int32_t number = PortOption::ReadDefaultingBelowOne(port, numbers);
    if (StoppedByRefusal(numbers)) {
        return;
    }
    ExternalGroups& groups = GroupsOf(environment);
    std::lock_guard guard(groups.StatementLock());
    groups.SetPort(number);
}

// EXTERNAL OPEN [GROUP g] [PASSWORD p] [STATUS s]
void ExternalOpenAction::Perform(ActionEnvironment& environment) {
    const TextString group = environment.TakeText(OptionIndex::ExternalGroupAction);
    const TextString password = environment.TakeText(OptionIndex::ExternalPasswordAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ExternalStatusAction);
    ExternalGroups& groups = GroupsOf(environment);
    std::lock_guard guard(groups.StatementLock());
    const TextString result = groups.Open(group.GetText(), password);
    if (status != nullptr) {
        status->SetText(result);
    }
}

// EXTERNAL CLOSE [GROUP g]
void ExternalCloseAction::Perform(ActionEnvironment& environment) {
    const TextString group = environment.TakeText(OptionIndex::ExternalGroupAction);
    ExternalGroups& groups = GroupsOf(environment);
    std::lock_guard guard(groups.StatementLock());
    groups.Close(group.GetText());
}

// EXTERNAL LINK l CONNECT host [GROUP g] [PASSWORD p] [PORT n] [RECONNECT r] [FIELDS f]
// [UPDATE] [STATUS s]
void ExternalLinkconnectAction::Perform(ActionEnvironment& environment) {
    const TextString group = environment.TakeText(OptionIndex::ExternalGroupAction);
    const TextString password = environment.TakeText(OptionIndex::ExternalPasswordAction);
    OptionNumbers numbers;
    const int32_t port = PortOption::ReadDefaultingBelowOne(
        environment.TakeTextInPlace(OptionIndex::ExternalPortAction), numbers);
    const int32_t reconnect = numbers.Whole32(
        environment.TakeTextInPlace(OptionIndex::ExternalReconnectAction), "RECONNECT");
    ScriptVariable* fields = environment.TakeSlot(OptionIndex::ExternalFieldsAction);
    const bool update = environment.TakeFlag(OptionIndex::ExternalUpdateAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ExternalStatusAction);
    TextString host;
    TextString link;
    PopText(host);
    PopText(link);
    if (numbers.IsRefused()) {
        SetClauseText(status, numbers.Refusal());
        return;
    }
    ExternalGroups& groups = GroupsOf(environment);
    std::lock_guard guard(groups.StatementLock());
    groups.LinkConnect(link.GetText(), host.GetText(), port, group, password, update, reconnect,
                       fields, status);
}

// EXTERNAL LINK l DISCONNECT: the link goes; its callbacks may wait for the statement lock,
// so it is destroyed after the lock is released.
void ExternalLinkdisconnectAction::Perform(ActionEnvironment& environment) {
    TextString link;
    PopText(link);
    ExternalGroups& groups = GroupsOf(environment);
    std::unique_ptr<ExternalLink> taken;
    {
        std::lock_guard guard(groups.StatementLock());
        taken = groups.TakeLink(link.GetText());
    }
}

// EXTERNAL LINK l FIELD f [TO t] [GROUP g] [STATUS s]
void ExternalLinkfieldAction::Perform(ActionEnvironment& environment) {
    const TextString remote = environment.TakeText(OptionIndex::ExternalToAction);
    const TextString group = environment.TakeText(OptionIndex::ExternalGroupAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ExternalStatusAction);
    TextString field;
    TextString link;
    PopText(field);
    PopText(link);
    ExternalGroups& groups = GroupsOf(environment);
    std::lock_guard guard(groups.StatementLock());
    groups.LinkField(link.GetText(), field, remote, group, status);
}

// EXTERNAL LINK l GET FIELDS IN list [STATUS s]
void ExternalLinkgetfieldsAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ExternalStatusAction);
    ScriptVariable* list = PopReference();
    TextString link;
    PopText(link);
    ExternalGroups& groups = GroupsOf(environment);
    std::lock_guard guard(groups.StatementLock());
    groups.LinkGetFields(link.GetText(), list, status);
}

// EXTERNAL LINK l GET FIELD f IN list [STATUS s]
void ExternalLinkgetfieldAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ExternalStatusAction);
    ScriptVariable* list = PopReference();
    TextString field;
    TextString link;
    PopText(field);
    PopText(link);
    ExternalGroups& groups = GroupsOf(environment);
    std::lock_guard guard(groups.StatementLock());
    groups.LinkGetField(link.GetText(), field.GetText(), list, status);
}

// EXTERNAL LINK l SET FIELD f IN LIST(x) | IN text [APPEND] [STATUS s]
void ExternalLinksetfieldAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* source = environment.TakeSlot(OptionIndex::MonitorListAction);
    const TextString text = environment.TakeText(OptionIndex::ExternalExpressionAction);
    const bool append = environment.TakeFlag(OptionIndex::ExternalAppendAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ExternalStatusAction);
    TextString field;
    TextString link;
    PopText(field);
    PopText(link);
    ExternalGroups& groups = GroupsOf(environment);
    std::lock_guard guard(groups.StatementLock());
    groups.LinkSetField(link.GetText(), field, source, text, append, status);
}

// EXTERNALLINK(l): TRUE when a link of that name is connected.
void ExternalLinkfuncAction::Perform(ActionEnvironment& environment) {
    TextString link;
    PopText(link);
    ExternalGroups& groups = GroupsOf(environment);
    bool connected;
    {
        std::lock_guard guard(groups.StatementLock());
        connected = groups.LinkIsConnected(link.GetText());
    }
    PushBool(connected);
}
