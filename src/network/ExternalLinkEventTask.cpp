#include "network/ExternalLinkEventTask.h"

#include "foundation/MultiTaskingBase.h"
#include "network/ExternalLinkClient.h"

void ExternalLinkEventTask::StopAndWait(ExternalLinkEventTask* task) {
    MultiTaskingBase::RemoveWorkTask(task);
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
                client.ReportFieldChanged(event.name, std::move(event.lines));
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
