#pragma once

#include "foundation/MultiTaskingWorkTask.h"
#include "network/snmp/SnmpAccess.h"
#include "network/snmp/SnmpTrapSettings.h"

class ObjectStore;
class SnmpTrapQueue;

// The background task that receives traps and turns each into an object of the store, whose
// id it hands to the trap queue. Its settings change only through settings items posted to it.
class SnmpTrapTask : public MultiTaskingWorkTask {
public:
    // Traps taken under one hold of the store's lock at most, so that a flood of traps does
    // not keep the script from the store.
    static constexpr int kMaximumBatch = 256;

    // Starts the SNMP interface and opens the trap session; throws an SnmpAccessException when
    // either fails.
    SnmpTrapTask(SnmpTrapQueue& queue, ObjectStore& store, const SnmpTrapSettings& settings);

    void RunTask() override;

private:
    void TakeSettings();
    void TakeTraps();
    void MakeTrapObject(const SnmpTrapRecord& record);
    void SetField(int32_t id, const TextString& name, const char* text);
    void SetNumberedField(int32_t id, SnmpTrapLabels::Index label, int32_t number,
                          const char* text);

    SnmpTrapQueue& queue;
    ObjectStore& store;
    SnmpAccess access;
    SnmpTrapSettings settings;
};
