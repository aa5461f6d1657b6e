#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace platform {

// Starts a program as a process that is not this process's child (so no one need wait for it),
// leading a session and a process group whose ids are its process id: its standard
// streams on /dev/null, its working directory "/", its signal mask and dispositions at their
// defaults, no descriptors but the standard three.
// The environment is this process's with the given variables set. A program name without a
// slash is searched in PATH. Returns the process id; throws SystemError when the program
// cannot be run.
pid_t StartDetachedProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& variables);

}  // namespace platform
