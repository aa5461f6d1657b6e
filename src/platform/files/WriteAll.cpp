/*
 * Loops around write and read that go on after interrupted calls and wait while a non-blocking
 * descriptor is not ready. Writing looks at the thread's stop only while it waits, reading before
 * every attempt.
 */
#include "platform/files/WriteAll.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/tasking/DescriptorWait.h"
#include "platform/tasking/ThreadStop.h"
#include "platform/tasking/WaitObject.h"

namespace platform {

namespace {

// True when the stop (null: none) is signalled.
bool IsStopped(WaitObject* stop) {
    if (stop == nullptr) {
        return false;
    }
    WaitObject* const objects[] = {stop};
    return WaitForMultiple(objects, 0) == 0;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // EINTR retries at once, EAGAIN only after a successful wait; a failed wait ends the
            // write.
            if (errno == EINTR ||
                (errno == EAGAIN && WaitForDescriptor(fd, POLLOUT, ThreadStop()))) {
                continue;
            }
            return false;
        }
        // When 4 of 10 bytes were taken, the next pass offers the remaining 6.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

ssize_t ReadSome(int fd, char* buffer, size_t size) {
    WaitObject* const stop = ThreadStop();
    for (;;) {
        if (IsStopped(stop)) {
            errno = EINTR;
            return -1;
        }
        const ssize_t count = read(fd, buffer, size);
        // A count of 0 is the end of the input and is returned, not retried.
        if (count >= 0 || (errno != EINTR && errno != EAGAIN)) {
            return count;
        }
        if (errno == EAGAIN && !WaitForDescriptor(fd, POLLIN, stop)) {
            return -1;
        }
    }
}

}  // namespace platform
