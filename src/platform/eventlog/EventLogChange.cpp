#include "platform/eventlog/EventLogChange.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/SystemError.h"
#include "platform/eventlog/EventLogStore.h"

namespace platform {

EventLogChange::EventLogChange(std::string_view logName) {
    EventLogStore::MakeDirectory();
    const std::string stamp = EventLogStore::StampFile(logName);
    // Made without opening it for writing: its closing must not tell the log's other watchers
    // of a change.
    const int created = open(stamp.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (created < 0) {
        throw SystemError(SystemErrorFromErrno(errno));
    }
    close(created);
    descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) {
        throw SystemError(SystemErrorFromErrno(errno));
    }
    if (inotify_add_watch(descriptor, stamp.c_str(), IN_CLOSE_WRITE) < 0) {
        const int error = errno;
        close(descriptor);
        throw SystemError(SystemErrorFromErrno(error));
    }
}

EventLogChange::~EventLogChange() {
    close(descriptor);
}

int EventLogChange::Descriptor() {
    return descriptor;
}

// Drains the queued notifications: however many writes came, the wait ends once.
bool EventLogChange::Claim() {
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    while (read(descriptor, buffer, sizeof buffer) > 0) {
        changed = true;
    }
    return changed;
}

}  // namespace platform
