/*
 * Passes the bytes to WriteAll on the standard output descriptor, with no stream between.
 */
#include "platform/process/StandardOutput.h"

#include <unistd.h>

#include "platform/files/WriteAll.h"

namespace platform {

bool WriteStandardOutput(std::string_view bytes) {
    return WriteAll(STDOUT_FILENO, bytes);
}

}  // namespace platform
