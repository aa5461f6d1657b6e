#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

// The two ways a file that a name names is opened, so that no open waits for ever: a FIFO's
// open would wait for its peer, a reader for a writer and a writer for a reader.
namespace platform {

// Opens a file that a script or a user names for its contents (FILE OPEN, EXPORT, COPY, a
// program's input or output file) as open(2) does with the flags and mode, close-on-exec. The
// open itself never waits: a FIFO opened for reading waits until a writer has written to it or
// has come and gone, one opened for writing until a reader has opened it, and either wait ends
// once the calling thread's stop (ThreadStop) is signalled, with -1 and errno EINTR. A FIFO
// opened for reading and writing at once (a store that seeks in its file) is refused with
// ESPIPE. The descriptor blocks as a plain open's does, unless the flags hold O_NONBLOCK, or it
// is a FIFO's: that one never blocks, so that a reader that stops reading or a writer that stops
// writing holds nothing longer than the thread's stop allows. Read and write it through ReadSome
// and WriteAll (WriteAll.h) or a stream of OpenDescriptorStream, which wait for it beside the
// stop. -1 with errno set on any failure.
int OpenNamedFile(const char* path, int flags, mode_t mode = 0666);

// The same as a stdio stream, for the fopen modes "r", "w" and "a" (with '+' and 'b' as
// fopen takes them); null with errno set on failure.
std::FILE* OpenNamedStream(const char* path, const char* mode);

// A stdio stream over a descriptor of OpenNamedFile, in an fdopen mode; it owns the descriptor
// once made. A FIFO's stream waits for its peer as ReadSome and WriteAll do, and writes each
// line as it ends, so that a failed write (the reader gone) reaches the write that made it; a
// device's stream writes each line too, and its reads end with the thread's stop as a FIFO's
// do (a device may give bytes without end). Null with errno set on failure (the
// descriptor then stays the caller's).
std::FILE* OpenDescriptorStream(int fd, const char* mode);

// Opens the program's own output file (a log, a trace, a line file) as open(2) does with the
// flags (O_WRONLY, O_CREAT, O_APPEND, ...), close-on-exec, and never waits: a FIFO (whose reader
// the program would wait for), a socket and a directory are refused. The descriptor, which
// blocks as a plain open's does; or -1 with errno set and why in `refusal`, naming the path:
// "/tmp/x is a FIFO", "/tmp/x is a socket", "/tmp/x is a directory", or "/tmp/x cannot be
// opened: " and the system's text.
int OpenOwnOutputFile(const char* path, int flags, std::string& refusal);

// Why the named file is no place for the program's own output ("/tmp/x is a FIFO", "/tmp/x is a
// socket", "/tmp/x is a directory", following a symbolic link); empty when it may be one: a
// regular file, a device, or nothing yet.
std::string OwnOutputRefusal(const char* path);

// Why the named file is no place for a store that seeks in it and keeps a journal beside it (a
// buffer's hash file): as OwnOutputRefusal, and a device too ("/dev/null is a device"); empty
// for a regular file or nothing yet.
std::string SeekableStoreRefusal(const char* path);

}  // namespace platform
