#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ListItem.h"
#include "foundation/MultiTaskingWorkTask.h"
#include "foundation/StringList.h"

class ExternalLinkClient;

// Runs a link's callbacks, one queued event at a time in the order they came, so that no
// callback runs on the thread that owns the connection.
class ExternalLinkEventTask : public MultiTaskingWorkTask {
public:
    struct Event : ListItem {
        enum Kind { kFieldUpdate = 1, kDisconnected = 2, kReconnected = 3 };
        explicit Event(Kind kind) : kind(kind) {}
        Kind kind;
        TextString name;
        std::unique_ptr<StringList> lines;
    };

    explicit ExternalLinkEventTask(ExternalLinkClient& client) : client(client) {}

    void Queue(std::unique_ptr<Event> event) { PostItem(std::move(event)); }
    // Ends the task, dropping the events still queued, and waits for its end. A task that the
    // registry removed already (a stop of the program empties it) is left alone.
    static void StopAndWait(ExternalLinkEventTask* task);

protected:
    void RunTask() override;

private:
    ExternalLinkClient& client;
};
