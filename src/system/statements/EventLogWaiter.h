#pragma once

#include <memory>
#include <vector>

#include "foundation/MultiTaskingWorkTask.h"
#include "foundation/TextString.h"
#include "platform/tasking/EventObject.h"

class BackgroundEvents;

// One background wait for the change of any of a set of logs. It ends when one of them
// changed, after posting the event that calls that wait's procedure, or when it is stopped
// (then it posts nothing); either way it signals the done event last.
class EventLogWaiter : public MultiTaskingWorkTask {
public:
    struct Entry {
        platform::WaitObject* change;
        TextString procedure;
    };

    EventLogWaiter(BackgroundEvents& events, std::shared_ptr<platform::EventObject> stopEvent,
                   std::shared_ptr<platform::EventObject> doneEvent, std::vector<Entry> entries);

    void RunTask() override;

private:
    BackgroundEvents& events;
    const std::shared_ptr<platform::EventObject> stopEvent;
    const std::shared_ptr<platform::EventObject> doneEvent;
    const std::vector<Entry> entries;
};
