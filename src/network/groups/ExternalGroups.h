#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/TextString.h"
#include "language/FamilyState.h"
#include "network/IpConnectionTask.h"
#include "network/IpListener.h"
#include "network/groups/ExternalLink.h"
#include "network/groups/FieldGroup.h"

class ActionEnvironment;
class IpConnectionTask;
class ObjectStore;
class ScriptVariable;

// What a run exports and links: its field groups, the server on which clients sign on to
// them, and its named links to other programs' groups.
//
// Locks, outermost first: a client task's own lock; the statement lock (held by every EXTERNAL,
// OBJ EXTERNAL and OBJ LINK statement, and by pushed values from a link); the groups lock; the
// object store's lock; a group's subscriber lock. Bindings between group fields and object
// fields change only under the store lock, so an object field destroyed under it lets go of
// its group without any lock taken out of order.
class ExternalGroups : public FamilyState {
public:
    explicit ExternalGroups(ActionEnvironment& environment);
    explicit ExternalGroups(ObjectStore& store);
    // Ends the links, the server and every client task, then lets go of the object fields.
    ~ExternalGroups() override;

    // Any thread: every link's request that waits, and every later one, fails at once.
    void StopBackgroundWork() override;

    std::mutex& StatementLock() { return statementLock; }
    std::mutex& GroupsLock() { return groupsLock; }
    ObjectStore& GetStore() { return store; }
    int GetPort() const { return port; }

    // Under the groups lock.
    FieldGroup* FindGroup(const char* name) const;
    FieldGroup& GetOrCreateGroup(const char* name);

    void ObjExternal(int32_t objectId, const char* fieldName, const char* groupName,
                     const char* alias, bool updatable);
    void ObjLink(int32_t objectId, const char* fieldName, const char* groupName, const char* alias);
    // Only before the server has started, and only for a port above 0.
    void SetPort(int newPort);
    // Opens the group, starting the server the first time; the status text.
    TextString Open(const char* groupName, const TextString& password);
    void Close(const char* groupName);

    // The client tasks: false once the run closes them, and the task must not start.
    bool AddClient(const IpConnectionTask::Address& client);
    void RemoveClient(const IpConnectionTask::Address& client);
    // Any thread: a client's request was dropped unanswered, as the client had gone; the host's
    // end says how many in one line of the run's output.
    void CountDroppedRequest() { droppedRequests.fetch_add(1, std::memory_order_relaxed); }

    ExternalLink* FindLink(const char* name) const;
    void LinkConnect(const char* linkName, const char* host, int linkPort, const TextString& group,
                     const TextString& password, bool updateMode, int32_t reconnectSeconds,
                     ScriptVariable* fields, ScriptVariable* status);
    // The link leaves the list; the caller destroys it without the statement lock, as its
    // callbacks may be waiting for that lock.
    std::unique_ptr<ExternalLink> TakeLink(const char* linkName);
    void LinkField(const char* linkName, const TextString& fieldName, const TextString& remote,
                   const TextString& groupName, ScriptVariable* status);
    void LinkGetFields(const char* linkName, ScriptVariable* list, ScriptVariable* status);
    void LinkGetField(const char* linkName, const char* fieldName, ScriptVariable* list,
                      ScriptVariable* status);
    void LinkSetField(const char* linkName, const TextString& fieldName, ScriptVariable* source,
                      const TextString& text, bool append, ScriptVariable* status);
    bool LinkIsConnected(const char* linkName) const;

    // Whether the host names this machine, by name, loopback or one of its addresses.
    static bool IsLocalHost(const char* host);

private:
    ExternalGroups(ObjectStore& store, ActionEnvironment* environment);

    static IpConnectionTask* MakeClientTask(void* groups);
    ExternalLink* FindLinkOrReport(const char* linkName, ScriptVariable* status) const;
    ExternalLink& GetOrCreateLink(const char* linkName);
    void CloseClients();

    // Null for a host that writes no lines.
    ActionEnvironment* environment;
    ObjectStore& store;
    int port;
    std::atomic<std::uint64_t> droppedRequests{0};
    std::mutex statementLock;
    std::mutex groupsLock;
    std::vector<std::unique_ptr<FieldGroup>> groups;
    bool serverStarted = false;
    IpListener listener;
    // The script's thread changes the list under the links lock, which a stop takes to reach
    // the links from another thread.
    std::mutex linksLock;
    std::vector<std::unique_ptr<ExternalLink>> links;
    bool linksCancelled = false;
    std::mutex clientsLock;
    std::condition_variable clientsEnded;
    std::unordered_map<std::uint64_t, IpConnectionTask::Address> clients;
    bool clientsShut = false;
};
