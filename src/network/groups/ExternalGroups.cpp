/*
 * Carries out the script's statements on exported field groups and on links to other programs, and
 * owns the groups, the listener, the register of clients and the links. The exporting statements
 * take the groups lock, then the store lock, and tie object fields to group fields. Open starts
 * the listener, whose tasks enter the register through AddClient and leave it through
 * RemoveClient. The link statements find a link by name, hand the work to ExternalLink and report
 * through a status variable. The destructor takes all this down in a fixed order, with the groups
 * last.
 */
#include "network/groups/ExternalGroups.h"

#include <algorithm>
#include <string>

#include "datastores/objects/ObjectField.h"
#include "datastores/objects/ObjectStoreLock.h"
#include "datastores/objects/ObjectStoreState.h"
#include "foundation/DebugTracer.h"
#include "language/ActionEnvironment.h"
#include "language/ScriptVariable.h"
#include "network/ExternalLinkClient.h"
#include "network/groups/GroupClientTask.h"
#include "platform/sockets/LocalHost.h"

namespace {

// Used both when a link is stored and when it is looked up, so " abc " and "ABC" mean the same
// link.
TextString NameOf(const char* given) {
    TextString name(given);
    name.Trim();
    name.MakeUpper();
    return name;
}

// The alias, trimmed, or else the field name.
TextString GroupFieldName(const char* fieldName, const char* alias) {
    TextString name(alias);
    name.Trim();
    return name.IsEmpty() ? TextString(fieldName) : name;
}

void SetStatus(ScriptVariable* status, const TextString& text) {
    if (status != nullptr) {
        status->SetText(text);
    }
}

}  // namespace

ExternalGroups::ExternalGroups(ActionEnvironment& environment)
    : ExternalGroups(environment.Family<ObjectStoreState>().GetStore(), &environment) {}

ExternalGroups::ExternalGroups(ObjectStore& objects) : ExternalGroups(objects, nullptr) {}

ExternalGroups::ExternalGroups(ObjectStore& objects, ActionEnvironment* output)
    : environment(output), store(objects), port(ExternalLinkClient::kDefaultPort) {}

// The order matters. Group fields let go of the links while these still exist, then the links end,
// then the listener, then the clients. The groups go last, as client tasks may use this object
// until they have left.
ExternalGroups::~ExternalGroups() {
    {
        std::lock_guard groupsGuard(groupsLock);
        ObjectStoreLock storeGuard(store);
        for (const auto& link : links) {
            link->ReleaseLinkedFields();
        }
    }
    std::vector<std::unique_ptr<ExternalLink>> ending;
    {
        std::lock_guard guard(linksLock);
        // Swapped out so that the links are destroyed without the lock: a stop from another thread
        // can still take it, and then finds an empty list.
        ending.swap(links);
    }
    ending.clear();
    listener.Stop();
    CloseClients();
    // Read after CloseClients, when every registered client has left.
    const std::uint64_t dropped = droppedRequests.load(std::memory_order_relaxed);
    if (environment != nullptr && dropped > 0) {
        TextString line("Field-group requests dropped as their clients had gone: ");
        line.Append(std::to_string(dropped).c_str());
        environment->WriteOutputLine(ActionEnvironment::kNoteLine, line);
    }
    // Destroying the groups undoes their bindings to object fields, which may change only under
    // the store lock.
    ObjectStoreLock guard(store);
    groups.clear();
}

// GetOrCreateLink reads the flag under the same lock, so a link that joins the list later is
// cancelled as it is made, while one already there is reached by the loop.
void ExternalGroups::StopBackgroundWork() {
    std::lock_guard guard(linksLock);
    linksCancelled = true;
    for (const auto& link : links) {
        link->GetClient().Cancel();
    }
}

FieldGroup* ExternalGroups::FindGroup(const char* name) const {
    const TextString wanted = FieldGroup::GroupNameOf(name);
    for (const auto& group : groups) {
        if (group->GetName() == wanted.GetText()) {
            return group.get();
        }
    }
    return nullptr;
}

// The reference stays valid as the list grows, since the vector holds pointers to the groups and
// not the groups themselves.
FieldGroup& ExternalGroups::GetOrCreateGroup(const char* name) {
    if (FieldGroup* group = FindGroup(name)) {
        return *group;
    }
    groups.push_back(std::make_unique<FieldGroup>(FieldGroup::GroupNameOf(name), *this));
    return *groups.back();
}

void ExternalGroups::ObjExternal(int32_t objectId, const char* fieldName, const char* groupName,
                                 const char* alias, bool updatable) {
    std::lock_guard groupsGuard(groupsLock);
    ObjectStoreLock storeGuard(store);
    // Null means that there is no such object field to export; the statement then ends without
    // creating a group.
    ObjectField* field = store.GetOrCreateObjectField(objectId, fieldName);
    if (field == nullptr) {
        return;
    }
    GroupField& groupField = GetOrCreateGroup(groupName).GetOrCreateField(
        GroupFieldName(fieldName, alias).GetText(), updatable);
    // Set again because GetOrCreateField uses its flag only for a field it creates. A repeated
    // statement can thus change an existing field.
    groupField.SetUpdatable(updatable);
    // The object field leaves the group field of an earlier statement before it is bound to this
    // one.
    field->ReleaseGroupLink();
    groupField.BindObjectField(*field);
}

void ExternalGroups::ObjLink(int32_t objectId, const char* fieldName, const char* groupName,
                             const char* alias) {
    std::lock_guard groupsGuard(groupsLock);
    ObjectStoreLock storeGuard(store);
    ObjectField* field = store.GetOrCreateObjectField(objectId, fieldName);
    if (field == nullptr) {
        return;
    }
    // The true counts only for a new field; one that was exported before keeps its own setting.
    // The object field then joins as a further copy, where ObjExternal binds it as the field's
    // object field.
    GroupField& groupField = GetOrCreateGroup(groupName).GetOrCreateField(
        GroupFieldName(fieldName, alias).GetText(), true);
    field->ReleaseGroupLink();
    groupField.AddCopy(*field);
}

void ExternalGroups::SetPort(int newPort) {
    std::lock_guard guard(groupsLock);
    // Other calls are ignored without a report. Open reads the port under the same lock.
    if (newPort > 0 && !serverStarted) {
        port = newPort;
    }
}

// The group stays opened even when the server cannot start and the status tells of the error. An
// empty password keeps the one the group has, which for a new group is the default group password.
TextString ExternalGroups::Open(const char* groupName, const TextString& password) {
    std::lock_guard guard(groupsLock);
    TextString status("OK");
    FieldGroup& group = GetOrCreateGroup(groupName);
    group.SetOpened(true);
    if (password.IsNotEmpty()) {
        group.SetPassword(password);
    }
    // A server that could not start is tried again by the next OPEN (on the port EXTERNAL PORT
    // may have changed meanwhile), so that no OPEN says OK while nothing listens.
    if (!serverStarted) {
        serverStarted =
            listener.Start(port, &MakeClientTask, this, ExternalLinkClient::kCodingKey, nullptr);
        if (!serverStarted) {
            status = "Error starting external server task";
        }
    }
    return status;
}

// Only the opened mark changes: the group keeps its fields and password, and the listener runs on
// for the other groups. An unknown name does nothing.
void ExternalGroups::Close(const char* groupName) {
    std::lock_guard guard(groupsLock);
    if (FieldGroup* group = FindGroup(groupName)) {
        group->SetOpened(false);
    }
}

bool ExternalGroups::AddClient(const IpConnectionTask::Address& client) {
    std::lock_guard guard(clientsLock);
    // Tested under the lock that CloseClients holds while it sets the flag and posts the finish
    // commands. A client is therefore either in the map and told to finish, or refused here; none
    // can slip in between and be missed.
    if (clientsShut) {
        return false;
    }
    clients.emplace(client.id, client);
    return true;
}

// Notified under the lock: once the waiter sees the last client gone, it may destroy the
// condition.
void ExternalGroups::RemoveClient(const IpConnectionTask::Address& client) {
    std::lock_guard guard(clientsLock);
    clients.erase(client.id);
    clientsEnded.notify_all();
}

// Every client closes once it has sent the changes that wait for it, each field's newest value:
// a client that takes nothing for the stall limit is closed without them, and a stop of the
// run ends the listener task with every client. They keep a reference to this object until
// they have left, so the wait has no time limit of its own.
void ExternalGroups::CloseClients() {
    std::unique_lock guard(clientsLock);
    clientsShut = true;
    for (const auto& [id, client] : clients) {
        IpConnectionTask::PostCommand(client, GroupClientTask::kFinishCommand);
    }
    // The wait gives up clientsLock while it sleeps, which RemoveClient needs to take clients out.
    // With no clients it returns at once.
    clientsEnded.wait(guard, [this] { return clients.empty(); });
}

// The argument is the object that Open passed to the listener.
IpConnectionTask* ExternalGroups::MakeClientTask(void* groups) {
    // The listener starts the task, which belongs to its loop from then on.
    return std::make_unique<GroupClientTask>(*static_cast<ExternalGroups*>(groups)).release();
}

// Takes no lock, so it relies on being called on the script's thread, the one that changes the
// list.
ExternalLink* ExternalGroups::FindLink(const char* linkName) const {
    const TextString wanted = NameOf(linkName);
    for (const auto& link : links) {
        if (link->GetName() == wanted.GetText()) {
            return link.get();
        }
    }
    return nullptr;
}

// Writes the status only when the link is missing; otherwise the caller's next step on the link
// sets it.
ExternalLink* ExternalGroups::FindLinkOrReport(const char* linkName, ScriptVariable* status) const {
    ExternalLink* link = FindLink(linkName);
    if (link == nullptr) {
        TextString text("External link named '");
        text.Append(linkName);
        text.Append("' not found");
        SetStatus(status, text);
    }
    return link;
}

ExternalLink& ExternalGroups::GetOrCreateLink(const char* linkName) {
    if (ExternalLink* link = FindLink(linkName)) {
        return *link;
    }
    auto made = std::make_unique<ExternalLink>(NameOf(linkName), *this);
    ExternalLink& link = *made;
    std::lock_guard guard(linksLock);
    if (linksCancelled) {
        link.GetClient().Cancel();
    }
    links.push_back(std::move(made));
    return link;
}

void ExternalGroups::LinkConnect(const char* linkName, const char* host, int linkPort,
                                 const TextString& group, const TextString& password,
                                 bool updateMode, int32_t reconnectSeconds, ScriptVariable* fields,
                                 ScriptVariable* status) {
    FRELK_TRACE(DebugTracer::kNetwork, "ExternalGroups", "LinkConnect(%s,%s,%ld,%ld) - start",
                linkName, host, static_cast<long>(linkPort), static_cast<long>(reconnectSeconds));
    // Done before the comparison below, so that a link without a port is also recognised as one to
    // this instance when the server uses the default port.
    if (linkPort <= 0) {
        linkPort = ExternalLinkClient::kDefaultPort;
    }
    // The ports are compared first, so the host name lookups run only when they match.
    if (linkPort == port && IsLocalHost(host)) {
        if (fields != nullptr) {
            fields->ClearLines();
        }
        SetStatus(status, "Cannot proform external link to current instance");
        return;
    }
    // The link is in the list before it connects and stays there when the connection fails, so the
    // next attempt under this name uses it again.
    GetOrCreateLink(linkName).Connect(host, linkPort, group, password, updateMode, reconnectSeconds,
                                      fields, status);
}

std::unique_ptr<ExternalLink> ExternalGroups::TakeLink(const char* linkName) {
    const ExternalLink* link = FindLink(linkName);
    // An unknown name leaves link null, the search then ends at end(), and the caller gets null.
    auto found = std::find_if(links.begin(), links.end(),
                              [link](const auto& each) { return each.get() == link; });
    if (found == links.end()) {
        return nullptr;
    }
    std::unique_ptr<ExternalLink> taken = std::move(*found);
    {
        std::lock_guard guard(linksLock);
        links.erase(found);
    }
    std::lock_guard groupsGuard(groupsLock);
    ObjectStoreLock storeGuard(store);
    // No group field may keep a pointer to the link, as the caller is about to destroy it.
    taken->ReleaseLinkedFields();
    return taken;
}

// Makes a missing link where the other field statements report one, so fields can be bound before
// the link connects.
void ExternalGroups::LinkField(const char* linkName, const TextString& fieldName,
                               const TextString& remote, const TextString& groupName,
                               ScriptVariable* status) {
    GetOrCreateLink(linkName).BindField(fieldName, remote, groupName, status);
}

void ExternalGroups::LinkGetFields(const char* linkName, ScriptVariable* list,
                                   ScriptVariable* status) {
    if (ExternalLink* link = FindLinkOrReport(linkName, status)) {
        link->GetFields(list, status);
    } else if (list != nullptr) {
        list->ClearLines();
    }
}

void ExternalGroups::LinkGetField(const char* linkName, const char* fieldName, ScriptVariable* list,
                                  ScriptVariable* status) {
    if (ExternalLink* link = FindLinkOrReport(linkName, status)) {
        link->GetFieldValue(fieldName, list, status);
    } else if (list != nullptr) {
        list->ClearLines();
    }
}

void ExternalGroups::LinkSetField(const char* linkName, const TextString& fieldName,
                                  ScriptVariable* source, const TextString& text, bool append,
                                  ScriptVariable* status) {
    if (ExternalLink* link = FindLinkOrReport(linkName, status)) {
        link->SetFieldValue(fieldName, source, text, append, status);
    }
}

// An unknown link counts as not connected.
bool ExternalGroups::LinkIsConnected(const char* linkName) const {
    const ExternalLink* link = FindLink(linkName);
    return link != nullptr && link->GetClient().IsConnected();
}

// Tries the cheap tests first: "localhost", then this machine's own name, both without regard to
// case. Only then are addresses looked up, and one local address among those of the host is
// enough.
bool ExternalGroups::IsLocalHost(const char* host) {
    TextString name(host);
    name.Trim();
    if (name.IsEqual("localhost", false)) {
        return true;
    }
    const std::string localName = platform::LocalHostName();
    if (name.IsEqual(localName.c_str(), false)) {
        return true;
    }
    std::vector<std::string> addresses = platform::HostAddresses(name.GetText());
    if (addresses.empty()) {
        addresses.emplace_back(name.GetText());
    }
    const std::vector<std::string> local = platform::HostAddresses(localName);
    return std::any_of(addresses.begin(), addresses.end(), [&local](const std::string& address) {
        return address.rfind("127.", 0) == 0 || address == "0.0.0.0" ||
               std::find(local.begin(), local.end(), address) != local.end();
    });
}
