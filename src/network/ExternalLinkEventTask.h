#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "foundation/ListItem.h"
#include "foundation/MultiTaskingWorkTask.h"
#include "foundation/StringList.h"

class ExternalLinkClient;

// Runs a link's callbacks, one queued event at a time in the order they came, so that no
// callback runs on the thread that owns the connection. A field's value waits here at most
// once: a newer value of the field takes the place of the one not yet reported, so a host that
// pushes faster than the callbacks take its values makes the link hold no more than one value
// per field.
class ExternalLinkEventTask : public MultiTaskingWorkTask {
public:
    struct Event : ListItem {
        enum Kind { kFieldUpdate = 1, kDisconnected = 2, kReconnected = 3 };
        explicit Event(Kind kind) : kind(kind) {}
        Kind kind;
        TextString name;
    };

    explicit ExternalLinkEventTask(ExternalLinkClient& client) : client(client) {}

    void Queue(std::unique_ptr<Event> event) { PostItem(std::move(event)); }
    void QueueFieldUpdate(const TextString& name, std::unique_ptr<StringList> lines);
    // Ends the task, dropping the events still queued, and waits for its end. A task that the
    // registry removed already (a stop of the program empties it) is left alone.
    static void StopAndWait(ExternalLinkEventTask* task);

protected:
    void RunTask() override;

private:
    // The waiting value of the field, taken for its report.
    std::unique_ptr<StringList> TakeFieldValue(const TextString& name);

    ExternalLinkClient& client;
    std::mutex valuesLock;
    // The values not yet reported, by field name; each has its event in the queue.
    std::unordered_map<std::string, std::unique_ptr<StringList>> waitingValues;
};
