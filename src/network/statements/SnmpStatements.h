#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "foundation/TextString.h"
#include "language/FamilyState.h"
#include "network/snmp/SnmpTrapQueue.h"

class ActionEnvironment;
class ObjectStore;
class SnmpAccess;
class SnmpField;
class SnmpSession;

namespace platform {
class WaitObject;
}

// The SNMP statements of a run: agents and their variables as objects of the store, GET and
// WALK against the agents, the trap queue with its task, and the names (labels) of the fields
// and ID values the objects are written with. Every failure ends as a status text.
class SnmpStatements : public FamilyState {
public:
    enum Label {
        kId,
        kTimeout,
        kRetry,
        kContext,
        kIpaddr,
        kStatus,
        kTime,
        kOid,
        kType,
        kValue,
        kVarcount,
        kSnmpagent,
        kSnmptrap,
        kSnmpfield,
        kLabelCount
    };

    explicit SnmpStatements(ActionEnvironment& environment);

    // The new agent object's id.
    int32_t InitAgent(int32_t parentId, const TextString& pool, const TextString& address,
                      const TextString& community, int32_t timeoutMs, int32_t retries);
    // The new variable object's id; 0 when the agent does not exist.
    int32_t InitField(int32_t agentId, const TextString& objectId);
    void InitTrap(int32_t parentId, const TextString& pool, int32_t maximum);
    TextString Walk(int32_t agentId, const TextString& prefix, int32_t maximum);
    TextString Get(int32_t agentId);
    TextString StartTraps();
    void StopTraps();
    void ResetTraps();
    TextString RenameLabel(const TextString& key, const TextString& name);
    void DefaultLabels();
    // The id of the next unread trap whose object still exists; 0 when there is none.
    int32_t NextTrap();

private:
    // Holds the store's lock while the work runs on a session to the agent object's agent;
    // "OK" or the reason the session could not be opened or the work failed.
    TextString WithAgentSession(int32_t agentId, const std::function<void(SnmpSession&)>& work);
    // The session to the agent object's agent; null with the reason in status.
    SnmpSession* OpenAgentSession(int32_t agentId, TextString& status, SnmpAccess& access);
    // A variable object under the agent.
    int32_t CreateVariable(int32_t agentId, const TextString& objectId);
    void WriteResult(int32_t id, const SnmpField& field);
    void AddAgentFields(int32_t agentId, SnmpSession& session);
    // Visits the agent object's variable objects in order, with the first line of each OID.
    void ForEachVariable(int32_t agentId,
                         const std::function<void(int32_t id, const TextString& objectId)>& visit);
    // The agent's variable objects by OID, the first of each OID as a lookup of a child by its
    // ID and OID fields finds it; built once for a walk.
    using VariableIndex = std::unordered_map<std::string, int32_t>;
    VariableIndex IndexVariables(int32_t agentId);
    // The variable object of a walked identifier, made when the agent has none.
    int32_t FindWalkResult(int32_t agentId, const TextString& name, VariableIndex& variables);
    void SetField(int32_t id, Label label, const char* text);
    TextString FieldText(int32_t id, Label label);
    SnmpTrapLabels TrapLabels() const;

    ObjectStore& store;
    // The run's stop, which ends a wait for an agent.
    platform::WaitObject& stop;
    std::array<TextString, kLabelCount> labels;
    SnmpTrapQueue traps;
};
