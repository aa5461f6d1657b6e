#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "foundation/TextString.h"
#include "network/snmp/SnmpTrapSettings.h"

class ObjectStore;
class MultiTaskingWorkTask;

// The ids of the trap objects the script has not fetched yet, oldest first, and the trap task
// that makes them. Called on the script's thread, except Append, which the task calls while
// it holds the store's lock.
class SnmpTrapQueue {
public:
    static constexpr int32_t kDefaultMaximum = 30;

    explicit SnmpTrapQueue(ObjectStore& store);
    ~SnmpTrapQueue();
    SnmpTrapQueue(const SnmpTrapQueue&) = delete;
    SnmpTrapQueue& operator=(const SnmpTrapQueue&) = delete;

    // With an id other than 0 trap objects become its children; otherwise they go to the named
    // pool, "SNMP-TRAPS" for an empty name.
    void SetPool(int32_t poolId, const TextString& poolName);
    // A running task takes it with the next settings it is sent.
    void SetMaximum(int32_t maximum);
    void SetLabels(const SnmpTrapLabels& labels);

    // Keeps at most the maximum of unread ids (when it is above 0), dropping the oldest.
    void Append(int32_t id);
    // The oldest unread id; 0 when there is none.
    int32_t Pop();
    void Clear();
    int32_t GetCount();

    // "OK" also when the task runs already, or the reason it cannot start.
    TextString StartTask(const SnmpTrapLabels& labels);
    void StopTask();

private:
    void SendSettings();
    void CopySettings(SnmpTrapSettings& settings);

    std::mutex lock;
    std::deque<int32_t> unread;
    ObjectStore& store;
    int32_t poolId = 0;
    TextString poolName;
    int32_t maximum = kDefaultMaximum;
    SnmpTrapLabels labels;
    MultiTaskingWorkTask* task = nullptr;
};
