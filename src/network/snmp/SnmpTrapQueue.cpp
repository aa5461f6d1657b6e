/*
 * Keeps the ids of unread traps in order of arrival and runs the task that receives traps. Append
 * adds at the back and Pop takes from the front, both under the lock that also guards the maximum.
 * Pool and label changes are stored here and posted to a running task as a fresh copy; without a
 * task they wait for StartTask.
 */
#include "network/snmp/SnmpTrapQueue.h"

#include <memory>
#include <system_error>

#include "foundation/MultiTaskingBase.h"
#include "network/snmp/SnmpAccessException.h"
#include "network/snmp/SnmpTrapTask.h"

namespace {

const char* const kDefaultPool = "SNMP-TRAPS";

}  // namespace

SnmpTrapQueue::SnmpTrapQueue(ObjectStore& store) : store(store), poolName(kDefaultPool) {}

SnmpTrapQueue::~SnmpTrapQueue() {
    // The task was given a reference to this queue, so it is removed before the members go.
    StopTask();
}

void SnmpTrapQueue::SetPool(int32_t id, const TextString& name) {
    poolId = id;
    // A pool id other than 0 takes precedence and clears the name; with 0 and an empty name the
    // default pool is used.
    if (id != 0) {
        poolName.Clear();
    } else {
        poolName = name.IsEmpty() ? TextString(kDefaultPool) : name;
    }
    SendSettings();
}

void SnmpTrapQueue::SetMaximum(int32_t n) {
    std::lock_guard guard(lock);
    maximum = n;
}

void SnmpTrapQueue::SetLabels(const SnmpTrapLabels& names) {
    labels = names;
    SendSettings();
}

void SnmpTrapQueue::Append(int32_t id) {
    std::lock_guard guard(lock);
    // With a maximum of 3 and 5 ids held after it was lowered, three of the oldest go and the new
    // one makes 3 again. A maximum of 0 or less sets no limit.
    while (maximum > 0 && unread.size() >= static_cast<size_t>(maximum)) {
        unread.pop_front();
    }
    unread.push_back(id);
}

int32_t SnmpTrapQueue::Pop() {
    std::lock_guard guard(lock);
    if (unread.empty()) {
        // 0 tells the caller that nothing is unread.
        return 0;
    }
    const int32_t id = unread.front();
    unread.pop_front();
    return id;
}

void SnmpTrapQueue::Clear() {
    std::lock_guard guard(lock);
    unread.clear();
}

int32_t SnmpTrapQueue::GetCount() {
    std::lock_guard guard(lock);
    return static_cast<int32_t>(unread.size());
}

void SnmpTrapQueue::CopySettings(SnmpTrapSettings& settings) {
    settings.poolId = poolId;
    settings.poolName = poolName;
    {
        std::lock_guard guard(lock);
        settings.maximum = maximum;
    }
    settings.labels = labels;
}

void SnmpTrapQueue::SendSettings() {
    if (task == nullptr) {
        return;
    }
    auto settings = std::make_unique<SnmpTrapSettings>();
    CopySettings(*settings);
    task->PostItem(std::move(settings));
}

TextString SnmpTrapQueue::StartTask(const SnmpTrapLabels& names) {
    if (task != nullptr) {
        // A running task counts as success, and the names passed in are not taken over; SetLabels
        // changes them.
        return TextString("OK");
    }
    labels = names;
    SnmpTrapSettings settings;
    CopySettings(settings);
    try {
        auto created = std::make_unique<SnmpTrapTask>(*this, store, settings);
        // The pointer is set only when the start succeeds. After a failure it stays null, so
        // StartTask can be tried again.
        task = MultiTaskingBase::StartWorkTask(created.release());
    } catch (const SnmpAccessException& failure) {
        return failure.GetMessage();
    } catch (const std::system_error& failure) {
        return TextString(failure.what());
    }
    return TextString("OK");
}

void SnmpTrapQueue::StopTask() {
    if (task == nullptr) {
        return;
    }
    MultiTaskingBase::RemoveWorkTask(task);
    task = nullptr;
}
