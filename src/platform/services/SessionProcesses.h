#pragma once

#include <sys/types.h>

namespace platform {

// Kills every process of the session (a launched service leads one: its id is the service's),
// also those in process groups of their own, as the commands a script waits for are. Never the
// session of init or of the caller.
void KillSessionProcesses(pid_t session);

}  // namespace platform
