#include "platform/services/SessionProcesses.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/text/DecimalReading.h"

namespace platform {

namespace {

// Passes over the processes: a process of the session may start another while one is made.
constexpr int kKillRounds = 3;

bool ParsePid(const std::string& text, pid_t& pid) {
    return ReadIntegerDigits(text, pid) && pid > 0;
}

// Kills the process if it is one of the session's. The handle taken first holds the process the
// session is asked of: should its id have passed to another process by then, the signal goes
// nowhere.
bool KillIfOfSession(pid_t pid, pid_t session) {
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) {
        return false;
    }
    const bool member = getsid(pid) == session;
    if (member) {
        syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
    }
    close(handle);
    return member;
}

// Kills the session's processes that are there now; true when it found any. Each is asked
// twice, so that no single slip of a test here can reach the other processes of the machine.
bool KillRound(pid_t session) {
    bool found = false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        pid_t pid = 0;
        if (!ParsePid(entry.path().filename().native(), pid) || pid == getpid()) {
            continue;
        }
        if (getsid(pid) == session && KillIfOfSession(pid, session)) {
            found = true;
        }
    }
    return found;
}

}  // namespace

void KillSessionProcesses(pid_t session) {
    if (session <= 1 || session == getsid(0)) {
        return;
    }
    for (int round = 0; round < kKillRounds && KillRound(session); ++round) {
    }
}

}  // namespace platform
