/*
 * Replaces SIGPIPE's action by SIG_IGN, but only where it is still the default.
 */
#include "platform/process/BrokenPipeSignal.h"

#include <csignal>

namespace platform {

void IgnoreBrokenPipeSignal() {
    struct sigaction current {};
    // With SA_SIGINFO the handler is in sa_sigaction, so sa_handler must not be judged.
    if (sigaction(SIGPIPE, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL) {
        return;
    }
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    sigaction(SIGPIPE, &ignored, nullptr);
}

}  // namespace platform
