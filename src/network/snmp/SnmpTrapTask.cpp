/*
 * Receives SNMP traps on a background task and writes each one as an object with fields in the
 * store. The task sleeps until it is told to stop, is sent new settings or has traps to read.
 * Settings overwrite its own copy, which later traps use for their pool, limit and labels. Traps
 * are read in batches under the store's lock, and the id of each new object goes to the trap
 * queue.
 */
#include "network/snmp/SnmpTrapTask.h"

#include <array>
#include <optional>

#include "datastores/objects/ObjectStore.h"
#include "datastores/objects/ObjectStoreLock.h"
#include "foundation/TimeStamp.h"
#include "network/snmp/SnmpTrapQueue.h"
#include "network/snmp/SnmpValue.h"

namespace {

// The values are positions in RunTask's array of wait objects, so the two must change together.
enum WaitIndex { kStopRequest, kSettings, kTraps };

}  // namespace

SnmpTrapTask::SnmpTrapTask(SnmpTrapQueue& queue, ObjectStore& store,
                           const SnmpTrapSettings& settings)
    : queue(queue), store(store) {
    // Copied member by member, which leaves the ListItem base of the task's own settings alone.
    this->settings.poolId = settings.poolId;
    this->settings.poolName = settings.poolName;
    this->settings.maximum = settings.maximum;
    this->settings.labels = settings.labels;
    access.OpenTrapSession();
}

void SnmpTrapTask::RunTask() {
    const std::array<platform::WaitObject*, 3> objects{GetStopEventHandle(), GetItemEventHandle(),
                                                       access.GetTrapEvent()};
    for (;;) {
        const int index = platform::WaitForMultiple(objects, platform::INFINITE);
        if (index == kSettings) {
            TakeSettings();
        } else if (index == kTraps) {
            TakeTraps();
        } else {
            // Any result other than settings or traps ends the task, the stop request among them.
            break;
        }
    }
    access.CloseTrapSession();
}

void SnmpTrapTask::TakeSettings() {
    // Takes all waiting items at one wake-up; where several are settings, the last one taken wins.
    // Items of another type are dropped.
    while (HasItems()) {
        std::unique_ptr<ListItem> item = TakeItem();
        if (!item) {
            return;
        }
        if (const auto* changed = dynamic_cast<const SnmpTrapSettings*>(item.get())) {
            settings.poolId = changed->poolId;
            settings.poolName = changed->poolName;
            settings.maximum = changed->maximum;
            settings.labels = changed->labels;
        }
    }
}

void SnmpTrapTask::TakeTraps() {
    // Held for the whole batch, so MakeTrapObject and the queue's Append run under it.
    ObjectStoreLock lock(store);
    for (int taken = 0; taken < kMaximumBatch; ++taken) {
        const std::optional<SnmpTrapRecord> record = access.ReceiveTrap();
        if (!record) {
            return;
        }
        MakeTrapObject(*record);
    }
}

void SnmpTrapTask::MakeTrapObject(const SnmpTrapRecord& record) {
    const SnmpTrapLabels& labels = settings.labels;
    // A maximum of 0 or less means no limit. A pool that is not found is passed over, and the
    // object is still created below.
    if (settings.maximum > 0) {
        StoreObject* pool = settings.poolId != 0 ? store.FindObject(settings.poolId)
                                                 : store.FindPool(settings.poolName);
        if (pool != nullptr) {
            pool->LimitChildCount(settings.maximum);
        }
    }
    const int32_t id =
        store.CreateObject(settings.poolName, settings.poolId, labels[SnmpTrapLabels::kId],
                           labels[SnmpTrapLabels::kSnmptrap], nullptr);
    if (id == 0) {
        return;
    }
    // The id is queued before its fields are written; the store's lock held by TakeTraps covers
    // both steps.
    queue.Append(id);
    SetField(id, labels[SnmpTrapLabels::kIpaddr], record.source);
    SetField(id, labels[SnmpTrapLabels::kContext], record.context);
    SetField(id, labels[SnmpTrapLabels::kStatus], "OK");
    TimeStamp now;
    SetField(id, labels[SnmpTrapLabels::kTime], now.Format('-', ':', true));
    int32_t count = 0;
    for (const SnmpTrapVariable& variable : record.variables) {
        // Skipped variables use up no number: kinds CHAR, UNDEFINED, HUGE fill the fields numbered
        // 1 and 2, and the variable count is 2.
        if (variable.kind == kSnmpUndefined) {
            continue;
        }
        ++count;
        SetNumberedField(id, SnmpTrapLabels::kOid, count, variable.objectId);
        SetNumberedField(id, SnmpTrapLabels::kType, count, SnmpTypeName(variable.kind));
        SetNumberedField(id, SnmpTrapLabels::kValue, count,
                         SnmpFieldValue(variable.value, variable.kind));
    }
    TextString countText;
    countText.AppendNumber(count);
    SetField(id, labels[SnmpTrapLabels::kVarcount], countText);
}

void SnmpTrapTask::SetField(int32_t id, const TextString& name, const char* text) {
    store.SetFieldValue(id, name, text, nullptr, true, 0);
}

void SnmpTrapTask::SetNumberedField(int32_t id, SnmpTrapLabels::Index label, int32_t number,
                                    const char* text) {
    // Works on a copy of the label: "OID" with number 2 names the field "OID2".
    TextString name(settings.labels[label]);
    name.AppendNumber(number);
    SetField(id, name, text);
}
