/*
 * Runs the SNMP statements on objects of the store: an agent is one object, its variables are
 * child objects, and results are written back into their fields. GET and WALK both pass through
 * WithAgentSession, which locks the store, opens a session from the agent's fields and turns an
 * SnmpAccessException into the status text. Field names and ID values come from the labels array,
 * so a rename changes what later statements write and look for. The trap queue gets its own set of
 * these names, which is passed on again after a change.
 */
#include "network/statements/SnmpStatements.h"

#include "datastores/objects/ObjectLines.h"
#include "datastores/objects/ObjectStoreLock.h"
#include "datastores/objects/ObjectStoreState.h"
#include "foundation/DebugTracer.h"
#include "foundation/DecimalNumber.h"
#include "foundation/TimeStamp.h"
#include "language/ActionEnvironment.h"
#include "network/snmp/SnmpAccess.h"
#include "network/snmp/SnmpAccessException.h"
#include "network/snmp/SnmpValue.h"

namespace {

// Indexed by Label, so the order must match the enum. RenameLabel also searches these keys, not
// the current names.
const char* const kLabelKeys[SnmpStatements::kLabelCount] = {
    "ID",  "TIMEOUT", "RETRY", "CONTEXT",  "IPADDR",    "STATUS",   "TIME",
    "OID", "TYPE",    "VALUE", "VARCOUNT", "SNMPAGENT", "SNMPTRAP", "SNMPFIELD"};
const char* const kAgentPool = "SNMP-AGENTS";
const char* const kDefaultCommunity = "vantel";
constexpr int32_t kDefaultRetries = 3;
// Used by OpenAgentSession when the agent's field gives no positive number; InitAgent does not
// store it.
constexpr int32_t kDefaultTimeoutMs = 6000;

// The statement labels that name the fields and the ID value of trap objects, in the trap
// queue's order.
constexpr SnmpStatements::Label kTrapLabels[SnmpTrapLabels::kCount] = {
    SnmpStatements::kId,      SnmpStatements::kContext, SnmpStatements::kIpaddr,
    SnmpStatements::kStatus,  SnmpStatements::kTime,    SnmpStatements::kOid,
    SnmpStatements::kType,    SnmpStatements::kValue,   SnmpStatements::kVarcount,
    SnmpStatements::kSnmptrap};

}  // namespace

// The traps member is built from the store member, so store must stay declared before it.
SnmpStatements::SnmpStatements(ActionEnvironment& environment)
    : store(environment.Family<ObjectStoreState>().GetStore()),
      stop(environment.StopSignal()),
      traps(store) {
    for (int label = 0; label < kLabelCount; ++label) {
        labels[label] = kLabelKeys[label];
    }
}

SnmpTrapLabels SnmpStatements::TrapLabels() const {
    SnmpTrapLabels trapLabels;
    for (size_t i = 0; i < SnmpTrapLabels::kCount; ++i) {
        trapLabels.names[i] = labels[kTrapLabels[i]];
    }
    return trapLabels;
}

// The field name is the label's current text. RenameLabel changes no object, so fields written
// before a rename keep their old names.
void SnmpStatements::SetField(int32_t id, Label label, const char* text) {
    store.SetFieldValue(id, labels[label], text, nullptr, true, 0);
}

TextString SnmpStatements::FieldText(int32_t id, Label label) {
    TextString text;
    store.GetFieldText(id, labels[label], text);
    return text;
}

int32_t SnmpStatements::InitAgent(int32_t parentId, const TextString& pool,
                                  const TextString& address, const TextString& community,
                                  int32_t timeoutMs, int32_t retries) {
    ObjectStoreLock lock(store);
    const bool underParent = store.ObjectExists(parentId);
    // The default pool applies only with neither a pool nor an existing parent. An empty pool
    // under an existing parent is passed on empty.
    const char* poolName = pool.IsEmpty() && !underParent ? kAgentPool : pool.GetText();
    const int32_t id =
        store.CreateObject(poolName, parentId, labels[kId], labels[kSnmpagent], nullptr);
    if (id == 0) {
        return 0;
    }
    SetField(id, kIpaddr, address);
    SetField(id, kContext, community.IsEmpty() ? kDefaultCommunity : community.GetText());
    TextString number;
    // Zero or a negative number leaves the field unwritten, and OpenAgentSession then falls back
    // to its default.
    if (retries > 0) {
        number.AppendNumber(retries);
        SetField(id, kRetry, number);
    }
    if (timeoutMs > 0) {
        // The text still holds the retries: without clearing, 3 retries and a timeout of 500 would
        // be stored as 3500.
        number.Clear();
        number.AppendNumber(timeoutMs);
        SetField(id, kTimeout, number);
    }
    return id;
}

int32_t SnmpStatements::InitField(int32_t agentId, const TextString& objectId) {
    ObjectStoreLock lock(store);
    return store.ObjectExists(agentId) ? CreateVariable(agentId, objectId) : 0;
}

// Takes no lock itself: InitField and WithAgentSession already hold it when they get here.
int32_t SnmpStatements::CreateVariable(int32_t agentId, const TextString& objectId) {
    const int32_t id =
        store.CreateObject(nullptr, agentId, labels[kId], labels[kSnmpfield], nullptr);
    if (id != 0) {
        SetField(id, kOid, objectId);
    }
    return id;
}

void SnmpStatements::InitTrap(int32_t parentId, const TextString& pool, int32_t maximum) {
    ObjectStoreLock lock(store);
    // With no parent and no pool the queue keeps its present setting, and likewise its maximum
    // when that is 0.
    if (parentId != 0 || pool.IsNotEmpty()) {
        traps.SetPool(parentId, pool);
    }
    if (maximum != 0) {
        traps.SetMaximum(maximum);
    }
}

SnmpSession* SnmpStatements::OpenAgentSession(int32_t agentId, TextString& status,
                                              SnmpAccess& access) {
    if (!store.ObjectExists(agentId)) {
        status = "SNMP agent object does not exist";
        return nullptr;
    }
    // Compares with the current label, so an agent made before SNMPAGENT was renamed is refused
    // until its ID field matches again.
    if (!FieldText(agentId, kId).IsEqual(labels[kSnmpagent], false)) {
        status = "SNMP agent object ID field not set to ";
        status.Append(labels[kSnmpagent]);
        return nullptr;
    }
    // Read afresh for each GET or WALK, so a change to the agent's fields takes effect with the
    // next one.
    const int32_t retries = DecimalNumber(FieldText(agentId, kRetry));
    const int32_t timeoutMs = DecimalNumber(FieldText(agentId, kTimeout));
    return &access.OpenSession(FieldText(agentId, kIpaddr), FieldText(agentId, kContext),
                               timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs,
                               retries > 0 ? retries : kDefaultRetries, &stop);
}

// Type and value are written for a failed field too, so an earlier result does not stay beside the
// new status.
void SnmpStatements::WriteResult(int32_t id, const SnmpField& field) {
    SetField(id, kStatus, field.HasFailed() ? field.GetMessage().GetText() : "OK");
    SetField(id, kType, SnmpTypeName(field.GetValueKind()));
    SetField(id, kValue, SnmpFieldValue(field.GetValueText(), field.GetValueKind()));
    TimeStamp now;
    SetField(id, kTime, now.Format('-', ':', true));
}

void SnmpStatements::ForEachVariable(
    int32_t agentId, const std::function<void(int32_t id, const TextString& objectId)>& visit) {
    // The agent must exist, as the pointer is used without a test. Callers run inside
    // WithAgentSession, after OpenAgentSession has found the object and with the lock still held.
    const StoreObject* agent = store.FindObject(agentId);
    for (const StoreObject* child = agent->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        const ObjectField* kind = child->FindField(labels[kId]);
        const ObjectField* objectId = child->FindField(labels[kOid]);
        // Children lacking either field, or with another ID, are passed over, so an agent can hold
        // other objects too.
        if (kind != nullptr && objectId != nullptr &&
            FirstLineOf(kind).IsEqual(labels[kSnmpfield], false)) {
            visit(child->GetId(), FirstLineOf(objectId));
        }
    }
}

void SnmpStatements::AddAgentFields(int32_t agentId, SnmpSession& session) {
    ForEachVariable(agentId, [&](int32_t id, const TextString& objectId) {
        // Caught for each variable, so one refused OID is noted in its own STATUS field and the
        // others still go into the request.
        try {
            // The object's id travels with the field as its context, and Get uses it to write the
            // result to the right object.
            session.AddField(objectId, id);
        } catch (const SnmpAccessException& failure) {
            SetField(id, kStatus, failure.GetMessage());
        }
    });
}

TextString SnmpStatements::WithAgentSession(int32_t agentId,
                                            const std::function<void(SnmpSession&)>& work) {
    // Held through the whole exchange with the agent, so the objects found at the start are still
    // there when results are written.
    ObjectStoreLock lock(store);
    TextString status("OK");
    try {
        SnmpAccess access;
        // On null the work is skipped and status already holds the reason.
        if (SnmpSession* session = OpenAgentSession(agentId, status, access)) {
            work(*session);
        }
    } catch (const SnmpAccessException& failure) {
        status = failure.GetMessage();
    }
    return status;
}

TextString SnmpStatements::Get(int32_t agentId) {
    return WithAgentSession(agentId, [this, agentId](SnmpSession& session) {
        AddAgentFields(agentId, session);
        session.Request(false);
        for (const std::unique_ptr<SnmpField>& field : session.GetFields()) {
            WriteResult(field->GetContext(), *field);
        }
    });
}

SnmpStatements::VariableIndex SnmpStatements::IndexVariables(int32_t agentId) {
    VariableIndex variables;
    ForEachVariable(agentId, [&](int32_t id, const TextString& objectId) {
        // Keeps the first entry: if objects 7 and 9 have the same OID, results go to 7.
        variables.try_emplace(
            std::string(objectId.GetText(), static_cast<size_t>(objectId.GetLength())), id);
    });
    return variables;
}

// Walked identifiers are digits and dots, the same in every case, so an exact lookup finds what
// a comparison without regard to case would.
int32_t SnmpStatements::FindWalkResult(int32_t agentId, const TextString& name,
                                       VariableIndex& variables) {
    std::string key(name.GetText(), static_cast<size_t>(name.GetLength()));
    if (const auto found = variables.find(key); found != variables.end()) {
        return found->second;
    }
    const int32_t id = CreateVariable(agentId, name);
    if (id != 0) {
        // Added to the index so that the same name later in this walk reuses the object instead of
        // making a second one.
        variables.emplace(std::move(key), id);
    }
    return id;
}

TextString SnmpStatements::Walk(int32_t agentId, const TextString& prefix, int32_t maximum) {
    FRELK_TRACE(DebugTracer::kNetwork, "SnmpStatements", "Walk(%ld,%s,%ld) - start",
                static_cast<long>(agentId), prefix.GetText(), static_cast<long>(maximum));
    return WithAgentSession(agentId, [&](SnmpSession& session) {
        // Runs before any object is touched: if it throws, no variable is created or changed.
        session.Walk(prefix, maximum);
        VariableIndex variables = IndexVariables(agentId);
        for (const std::unique_ptr<SnmpField>& result : session.GetWalkResults()) {
            const int32_t id = FindWalkResult(agentId, result->GetName(), variables);
            // A result whose object could not be created is dropped without changing the
            // statement's status.
            if (id != 0) {
                WriteResult(id, *result);
            }
        }
    });
}

TextString SnmpStatements::StartTraps() {
    return traps.StartTask(TrapLabels());
}

void SnmpStatements::StopTraps() {
    traps.StopTask();
}

void SnmpStatements::ResetTraps() {
    traps.Clear();
}

TextString SnmpStatements::RenameLabel(const TextString& key, const TextString& name) {
    TextString status("OK");
    int label = 0;
    // Reaching kLabelCount means that no key matched. Since the fixed keys are searched, STATUS is
    // still renamed by that key after an earlier rename.
    while (label < kLabelCount && !key.IsEqual(kLabelKeys[label], false)) {
        ++label;
    }
    if (label < kLabelCount) {
        labels[label] = name;
    } else {
        status = "Undefined SNMP label name: ";
        status.Append(key);
    }
    traps.SetLabels(TrapLabels());
    return status;
}

void SnmpStatements::DefaultLabels() {
    for (int label = 0; label < kLabelCount; ++label) {
        labels[label] = kLabelKeys[label];
    }
    traps.SetLabels(TrapLabels());
}

int32_t SnmpStatements::NextTrap() {
    ObjectStoreLock lock(store);
    // Ids of deleted objects are used up on the way: with 4 and 5 queued and 4 deleted, 5 is
    // returned and both are gone from the queue.
    for (int32_t id = traps.Pop(); id != 0; id = traps.Pop()) {
        if (store.ObjectExists(id)) {
            return id;
        }
    }
    return 0;
}
