/*
 * Carries events from the threads that queue them to the client's callbacks on this task. A
 * field's value travels apart from its event: QueueFieldUpdate puts it in waitingValues under
 * valuesLock, the event holds just the name, and RunTask fetches the value when it gets to that
 * event.
 */
#include "network/ExternalLinkEventTask.h"

#include "foundation/MultiTaskingBase.h"
#include "network/ExternalLinkClient.h"

void ExternalLinkEventTask::StopAndWait(ExternalLinkEventTask* task) {
    MultiTaskingBase::RemoveWorkTask(task);
}

void ExternalLinkEventTask::QueueFieldUpdate(const TextString& name,
                                             std::unique_ptr<StringList> lines) {
    {
        std::lock_guard guard(valuesLock);
        // try_emplace leaves an existing entry alone and gives added as false: an event for this
        // name is already on its way. Pushes of 1 and then 2 before the report thus give one
        // event, which reports 2.
        auto [waiting, added] = waitingValues.try_emplace(name.GetText());
        waiting->second = std::move(lines);
        if (!added) {
            return;
        }
    }
    auto event = std::make_unique<Event>(Event::kFieldUpdate);
    event->name = name;
    Queue(std::move(event));
}

std::unique_ptr<StringList> ExternalLinkEventTask::TakeFieldValue(const TextString& name) {
    std::lock_guard guard(valuesLock);
    auto waiting = waitingValues.find(name.GetText());
    if (waiting == waitingValues.end()) {
        return nullptr;
    }
    std::unique_ptr<StringList> lines = std::move(waiting->second);
    // Erasing the entry lets the next update of this field post an event again; left in place, it
    // would keep later values unreported.
    waitingValues.erase(waiting);
    return lines;
}

void ExternalLinkEventTask::RunTask() {
    for (;;) {
        std::unique_ptr<ListItem> item = TakeItem();
        if (!item) {
            return;
        }
        auto& event = static_cast<Event&>(*item);
        switch (event.kind) {
            case Event::kFieldUpdate:
                if (std::unique_ptr<StringList> lines = TakeFieldValue(event.name)) {
                    client.ReportFieldChanged(event.name, std::move(lines));
                }
                break;
            case Event::kDisconnected:
                client.ReportDisconnected();
                break;
            case Event::kReconnected:
                client.ReportReconnected();
                break;
        }
    }
}
