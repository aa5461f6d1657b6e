#pragma once

namespace platform {

// Keeps a write to a pipe or socket whose reader has gone from ending the process: SIGPIPE is
// ignored, so that such a write fails with EPIPE ("Broken pipe") and reaches its caller as any
// other failed write. Every program calls it as it starts, and the engine library as it is
// loaded, for the hosts that do not. A handler the process installed for SIGPIPE stays. The
// programs this process starts get the signal's default action back (see ExecProcess,
// ChildProcess, StartDetachedProcess).
void IgnoreBrokenPipeSignal();

}  // namespace platform
