#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace platform {

// Writes every byte to the descriptor, going on after partial writes and interrupted calls. A
// non-blocking descriptor (a FIFO that OpenNamedFile opened) is waited for until it takes more,
// or until the calling thread's stop (ThreadStop), which fails the write with EINTR. False with
// errno set when a write fails: EPIPE when the reader of a pipe has gone.
bool WriteAll(int fd, std::string_view bytes);

// Reads up to size bytes from the descriptor as read(2) does, going on after interrupted calls;
// a non-blocking descriptor is waited for until it has bytes or its writer has gone. Fails with
// EINTR, reading nothing, once the calling thread's stop (ThreadStop) has come, also from a
// source that never waits (a device without end). The count read, 0 at the end, or -1 with
// errno set.
ssize_t ReadSome(int fd, char* buffer, size_t size);

}  // namespace platform
